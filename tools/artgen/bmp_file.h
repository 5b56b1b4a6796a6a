// Windows bitmap files: 24 bits per pixel, uncompressed, bottom-up; clear
// pixels become black, the colour key.
#pragma once

#include "canvas.h"

#include <filesystem>

namespace artgen {

void WriteBmp(const std::filesystem::path& path, const Canvas& canvas);

}  // namespace artgen
