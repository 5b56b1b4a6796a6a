// The headless backend's input script: one timed event a line, read from the
// file that CORVANEL_INPUT names.
#pragma once

#include "host/backend.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::host::headless {

struct ScriptEvent {
    uint64_t timeMs = 0;
    HostEvent event;
};

// Parses a whole script. `source` names it in errors: "<source>:<line>: <reason>".
// Events come back in time order, a tap as its down and its up a millisecond later.
bool ParseInputScript(const std::string& text, const std::string& source, std::vector<ScriptEvent>* events,
                      std::string* error);
// Reads and parses the file; "<path>: <reason>" when it cannot be read.
bool ReadInputScript(const std::string& path, std::vector<ScriptEvent>* events, std::string* error);

}  // namespace plat::host::headless
