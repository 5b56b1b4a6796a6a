// PNG files through libpng: the desktop icon and the previews.
#pragma once

#include "canvas.h"

#include <filesystem>

namespace artgen {

// Clear pixels get alpha 0.
void WritePng(const std::filesystem::path& path, const Canvas& canvas);

}  // namespace artgen
