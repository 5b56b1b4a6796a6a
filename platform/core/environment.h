// Every environment variable the layer reads, and the one place it reads
// them. The program's own (CORVANEL_...) are for tests and development and
// are listed, with their meanings, in docs/developing.md, which a test holds
// to this table; the desktop's (HOME, DISPLAY...) are read as the desktop
// sets them.
#pragma once

#include <span>
#include <string>

namespace plat::env {

enum class Variable {
    // The program's own.
    Video,       // CORVANEL_VIDEO: the backend, by name
    Input,       // CORVANEL_INPUT: a script of input to play
    Record,      // CORVANEL_RECORD: where the session is recorded
    Screen,      // CORVANEL_SCREEN: the headless screen's mode
    Fail,        // CORVANEL_FAIL: platform calls to fail
    Trace,       // CORVANEL_TRACE: where the trace of calls goes
    StartDir,    // CORVANEL_START_DIR: where relative paths are from
    ReportLive,  // CORVANEL_REPORT_LIVE: the live objects once WinMain is back
    Scale,       // CORVANEL_SCALE: a fixed window scale
    Present,     // CORVANEL_PRESENT: the real window's way to present
    Plain,       // CORVANEL_PLAIN: none of the shortcuts kept for speed
    // The desktop's.
    Home,            // HOME
    ConfigHome,      // XDG_CONFIG_HOME
    PicturesDir,     // XDG_PICTURES_DIR
    Display,         // DISPLAY
    WaylandDisplay,  // WAYLAND_DISPLAY
    SdlVideoDriver,  // SDL_VIDEODRIVER
    ComposeFile,     // XCOMPOSEFILE
};

struct VariableName {
    Variable variable;
    const char* name;
    bool programs;  // one of the program's own, documented with the others
};

// All of them, the program's own first.
std::span<const VariableName> Variables();
const char* NameOf(Variable variable);

// The value, or null when the variable is not set.
const char* Get(Variable variable);
// The value, or "" when it is not set.
std::string Value(Variable variable);
// Set to anything but "" or "0".
bool Enabled(Variable variable);

}  // namespace plat::env
