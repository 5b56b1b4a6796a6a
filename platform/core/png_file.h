// Writes a rectangle of pixels to a PNG file: the frame captures of scripted
// runs and the screenshots of tests.
#pragma once

#include "core/pixels.h"

#include <string>

namespace plat {

bool WritePng(const std::string& path, const PixelView& view, const RECT& rect, std::string* error);

}  // namespace plat
