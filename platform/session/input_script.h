// The input script format, shared by replay and recording: one timed event a
// line (`<ms> down KEY`, `<ms> up KEY`, `<ms> tap KEY`, `<ms> repeat KEY`,
// `<ms> tick`, `<ms> capture FILE`, `<ms> close`), `#` starting a comment. A
// script with `tick` lines gives the program its WM_TIMER messages itself,
// one a line, in their turn with the keys (user/host_input.h); `repeat` is a
// held key's auto-repeat.
#pragma once

#include "host/backend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat::session {

// One event of a script at its time.
struct ScriptEvent {
    uint64_t timeMs = 0;
    host::HostEvent event;  // a key going down or up, or a close
    std::string capture;    // when not empty: no event, a picture of the frame window to this file
    bool tick = false;      // when true: no event, one WM_TIMER for the program
};

// Parses a whole script. `source` names it in errors: "<source>:<line>: <reason>".
// Events come back in time order, a tap as its down and its up a millisecond later.
bool ParseInputScript(const std::string& text, const std::string& source, std::vector<ScriptEvent>* events,
                      std::string* error);
// Reads and parses the file, a regular file or a pipe of at most 32 MiB;
// "<path>: cannot read (<reason>)" when it cannot be read or is refused.
bool ReadInputScript(const std::string& path, std::vector<ScriptEvent>* events, std::string* error);

}  // namespace plat::session
