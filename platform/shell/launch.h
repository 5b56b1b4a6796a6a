// The player's shell around the game on Linux: reads the command line and the
// settings file, answers --help and --version, sets the player's options for
// the host and keeps the choices the player changes in play.
#pragma once

#include "start/host_start.h"

#include <optional>
#include <string>

namespace plat::shell {

struct Launch {
    // Set: the program ends here with this status (help, version, a bad command line).
    std::optional<int> exitStatus;
    // The host's start as the command line asks for it (--replay, --record).
    HostStart host;
    // A line for stderr once the host has started, or empty: a choice saved
    // in an earlier run that this one applies, and how to undo it.
    std::string savedChoice;
};

// Prints what the player asked for (help, version) or what is wrong, and
// reports any problem with the settings file on stderr.
Launch PrepareLaunch(int argc, const char* const* argv);

// A path from the command line: a relative one is `startDir`'s (the launcher
// passes the folder the player started from in CORVANEL_START_DIR), else,
// with no `startDir`, the working folder's. Nothing when the relative path's
// folder cannot be known: `startDir` empty or relative (a launcher started
// from a folder since removed), or a working folder that is gone. Empty
// stays empty.
std::optional<std::string> FromStartFolder(const std::string& path, const char* startDir);

}  // namespace plat::shell
