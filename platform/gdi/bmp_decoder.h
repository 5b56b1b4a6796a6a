// Decodes a checked Windows bitmap file into 32-bit pixels.
#pragma once

#include "core/pixels.h"
#include "gdi/bmp_header.h"

#include <string>
#include <vector>

namespace plat::gdi {

// Reads and checks the file, then decodes it. An invalid storage, with what
// is wrong, on failure.
PixelStorage DecodeBmp(const std::vector<uint8_t>& file, std::string* problem);

}  // namespace plat::gdi
