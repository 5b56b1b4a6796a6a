// Where the player's screenshots go and what they are called: the folder the
// player chose, else the desktop's pictures folder, else the folder the
// player started from; `corvanel-YYYYMMDD-HHMMSS.png`, with -2, -3... when
// that name is taken.
#pragma once

#include <ctime>
#include <string>

namespace plat::session {

// `chosen` when not empty; else $XDG_PICTURES_DIR or the XDG_PICTURES_DIR line
// of $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/ by default), if that folder
// exists; else ~/Pictures if it exists; else $CORVANEL_START_DIR, else the
// working folder. Empty when that folder is not known: CORVANEL_START_DIR set
// but not a full path, or a working folder that has been removed.
std::string ScreenshotFolder(const std::string& chosen);

// The `number`-th name in `folder` for a picture taken at `when`: the first
// without a suffix, then -2, -3... The writer takes the first one free
// (core/png_file.h's WriteNewPng), so no picture replaces another.
std::string ScreenshotPath(const std::string& folder, std::time_t when, int number);

}  // namespace plat::session
