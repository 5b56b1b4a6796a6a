// Where the started backend is kept. Only the start (start/host_start.cpp)
// installs one; every service reaches it through Host() (backend.h).
#pragma once

#include "host/backend.h"

#include <memory>

namespace plat::host {

// Replaces the backend Host() returns. The last one installed is never
// destroyed: code running at exit may still ask for the time.
void InstallBackend(std::unique_ptr<Backend> backend);

}  // namespace plat::host
