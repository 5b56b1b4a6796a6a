// Writes a rectangle of pixels to a PNG file, whole or not at all: the frame
// captures of scripted runs and the player's screenshots.
#pragma once

#include "core/pixels.h"

#include <functional>
#include <string>

namespace plat {

// Written to a hidden file beside `path`, flushed to disk, then renamed to
// it. False, with "cannot write PATH (reason)", leaves no file behind.
bool WritePng(const std::string& path, const PixelView& view, const RECT& rect, std::string* error);

// The same, but never over another file: the picture takes the first of
// nameFor(1), nameFor(2)... that no file has, in one atomic step, so two
// programs saving at once never take one name. `saved` is the name taken;
// on failure the error names nameFor(1).
bool WriteNewPng(const std::function<std::string(int)>& nameFor, const PixelView& view, const RECT& rect,
                 std::string* saved, std::string* error);

}  // namespace plat
