// Checks the headers of a Windows bitmap file against the file's size and
// the layer's bounds, before any decoder reads a pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::gdi {

enum BmpCompression : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3 };

struct BmpLayout {
    uint32_t headerSize = 0;  // 12 for the OS/2 header, 40 to 124 for the others
    int width = 0;
    int height = 0;  // rows, always positive
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = kBiRgb;
    uint32_t colors = 0;  // palette entries, for 1 to 8 bits
    size_t paletteOffset = 0;
    size_t paletteEntrySize = 4;                        // 3 in the OS/2 format
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;  // for 16 and 32 bits
    size_t pixelOffset = 0;
};

// The largest file the reader takes: the largest image plus generous headers.
size_t MaxBmpFileBytes();

// False with what is wrong when the file cannot be decoded safely.
bool CheckBmpHeaders(const uint8_t* data, size_t size, BmpLayout* layout, std::string* problem);

}  // namespace plat::gdi
