// The desktop build's backends: a real window, or none. By default the
// session's own kind of window: our Wayland backend where the session offers
// Wayland, SDL's X11 elsewhere and when Wayland cannot show a window.
#include "host/backend_table.h"
#include "core/environment.h"
#include "host/headless/headless_backend.h"
#include "host/sdl/sdl_backend.h"
#include "host/sdl/video_driver.h"
#include "host/wayland/wayland_backend.h"

#include <cstdio>
#include <cstdlib>

namespace plat::host {
namespace {

std::unique_ptr<Backend> CreateSessionBackend(std::string* error) {
    if (!OpensOnWayland(env::Get(env::Variable::SdlVideoDriver), env::Get(env::Variable::WaylandDisplay))) {
        return CreateSdlBackendFromEnvironment(error);
    }
    bool displayFailed = false;
    std::unique_ptr<Backend> backend = CreateWaylandBackend(error, &displayFailed);
    const char* display = env::Get(env::Variable::Display);
    if (backend || !displayFailed || !display || !*display) return backend;
    // The X server beside it, one line saying why.
    std::fprintf(stderr, "%s: opening on X\n", error->c_str());
    error->clear();
    return CreateSdlBackendFromEnvironment(error);
}

}  // namespace

std::span<const BackendEntry> Backends() {
    static constexpr BackendEntry kBackends[] = {
        {"session", &CreateSessionBackend, Replay::WhenNamed},
        {"wayland", &CreateWaylandBackendFromEnvironment, Replay::WhenNamed},
        {"sdl", &CreateSdlBackendFromEnvironment, Replay::WhenNamed},
        {"headless", &headless::CreateFromEnvironment, Replay::Always},
    };
    return kBackends;
}

}  // namespace plat::host
