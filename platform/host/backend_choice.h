// The choice of backend: one of the build's table (backend_table.h) by its
// CORVANEL_VIDEO name.
#pragma once

#include "host/backend_table.h"

#include <string>

namespace plat::host {

// The entry named `wanted`; empty: the one CORVANEL_VIDEO names, else the
// build's first. Null, with the reason and the known names, for a name the
// build does not have.
const BackendEntry* ChooseBackend(const std::string& wanted, std::string* error);

}  // namespace plat::host
