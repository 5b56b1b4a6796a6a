// The web build's backends: the page, or none (the headless host, which
// needs no display and reads no files of its own).
#include "host/backend_table.h"
#include "host/headless/headless_backend.h"
#include "host/web/web_backend.h"

namespace plat::host {

std::span<const BackendEntry> Backends() {
    static constexpr BackendEntry kBackends[] = {
        {"web", &web::CreateFromPage, Replay::WhenNamed},
        {"headless", &headless::CreateFromEnvironment, Replay::Always},
    };
    return kBackends;
}

}  // namespace plat::host
