// The headless display's mode, from CORVANEL_SCREEN ("WxH" or "WxHxBPP").
#pragma once

#include "host/backend.h"

#include <string>

namespace plat::host::headless {

// False with the reason for a malformed or unsupported mode.
bool ParseScreenMode(const std::string& text, DisplayMode* mode, std::string* error);

}  // namespace plat::host::headless
