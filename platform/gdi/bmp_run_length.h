// Decodes the run-length formats of Windows bitmap files (8- and 4-bit).
#pragma once

#include "core/pixels.h"
#include "gdi/bmp_header.h"

#include <string>
#include <vector>

namespace plat::gdi {

// Strict: a run or jump that leaves its row or the image, a pixel beyond the
// palette or a stream cut short is an error, not something to clip.
// `palette` holds the file's colours as decoded pixels.
PixelStorage DecodeRunLength(const std::vector<uint8_t>& file, const BmpLayout& layout,
                             const std::vector<uint32_t>& palette, std::string* problem);

}  // namespace plat::gdi
