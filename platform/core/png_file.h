// Writes a rectangle of pixels to a PNG file, whole or not at all: the frame
// captures of scripted runs and the player's screenshots.
#pragma once

#include "core/pixels.h"

#include <string>

namespace plat {

// Written to a hidden file beside `path`, flushed to disk, then renamed to
// it. False, with "cannot write PATH (reason)", leaves no file behind.
bool WritePng(const std::string& path, const PixelView& view, const RECT& rect, std::string* error);

}  // namespace plat
