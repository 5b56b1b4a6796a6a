// Icons and cursors: the program's icon resources and the stock ones.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace plat::user {

// The pixels of an icon from the program's resources (0xAARRGGBB, size x
// size); false for stock icons and anything else.
bool IconPixels(HICON icon, std::vector<uint32_t>* pixels, int* size);

}  // namespace plat::user
