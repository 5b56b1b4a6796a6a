// The subset of the Windows API that Corvanel uses, provided by our own platform
// layer on Linux. On Windows the real SDK headers take this file's place.
#pragma once

#include <windef.h>
#include <winbase.h>
#include <wingdi.h>
#include <winuser.h>
