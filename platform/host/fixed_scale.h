// CORVANEL_SCALE, the window scale a test or a player fixes over the
// player's options, for the backends that show real windows.
#pragma once

#include <string>

namespace plat::host {

// The scale, or 0 when CORVANEL_SCALE is not set. False, with the line to
// print, for anything but a whole number from 1 to 16 written in digits alone.
bool FixedScaleFromEnvironment(int* scale, std::string* error);

}  // namespace plat::host
