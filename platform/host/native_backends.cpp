// The desktop build's backends: a real window, or none.
#include "host/backend_table.h"
#include "host/headless/headless_backend.h"
#include "host/sdl/sdl_backend.h"

namespace plat::host {

std::span<const BackendEntry> Backends() {
    static constexpr BackendEntry kBackends[] = {
        {"sdl", &CreateSdlBackendFromEnvironment, Replay::WhenNamed},
        {"headless", &headless::CreateFromEnvironment, Replay::Always},
    };
    return kBackends;
}

}  // namespace plat::host
