// The headless host's clock.
#include "host/headless/headless_backend.h"

#include "core/environment.h"
#include "host/headless/screen_mode.h"

#include <cstdio>
#include <cstdlib>

namespace plat::host::headless {

bool HeadlessBackend::WaitEvent(uint64_t deadlineMs, HostEvent*) {
    if (deadlineMs == kNoDeadline) {
        // A replay always has a next event; only a host started without one gets here.
        std::fprintf(stderr, "headless: waiting for ever with no input to come; stopping\n");
        std::exit(3);
    }
    if (deadlineMs > now_) now_ = deadlineMs;
    return false;
}

std::unique_ptr<Backend> CreateFromEnvironment(std::string* error) {
    DisplayMode mode;
    if (const char* screen = env::Get(env::Variable::Screen)) {
        if (!ParseScreenMode(screen, &mode, error)) return nullptr;
    }
    return std::make_unique<HeadlessBackend>(mode);
}

}  // namespace plat::host::headless
