// The backends a build offers, by their CORVANEL_VIDEO names: the desktop
// build's in native_backends.cpp, the browser's in web/web_backends.cpp.
#pragma once

#include "host/backend.h"

#include <memory>
#include <span>
#include <string>

namespace plat::host {

// When a backend runs on the script CORVANEL_INPUT names.
enum class Replay {
    Always,     // none named: an empty one
    WhenNamed,  // none named: the backend's own input alone
};

struct BackendEntry {
    const char* name;
    // Connected to the host display; fails, with the reason, when the backend
    // has nothing to show the program on.
    std::unique_ptr<Backend> (*create)(std::string* error);
    // Runs on the script CORVANEL_INPUT names.
    Replay replays;
};

// The first is the default.
std::span<const BackendEntry> Backends();

}  // namespace plat::host
