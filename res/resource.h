// Identifiers of the program's resources.
#pragma once

#define IDI_CORVANEL 101
