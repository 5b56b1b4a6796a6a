// Writes small 24-bit Windows bitmap files for tests that load pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace game_test {

// Builds the whole file in a zeroed buffer, headers first and pixels from byte 54, and writes it
// in one go. The two put helpers store numbers low byte first whatever the host's byte order, and
// a header field that is not set stays zero, which for the compression field means none.
struct Rgb {
    uint8_t red, green, blue;
};

// Bottom-up, uncompressed; colorAt(x, y) gives each pixel, y from the top.
inline void WriteBmp24(const std::filesystem::path& path, int width, int height,
                       const std::function<Rgb(int, int)>& colorAt) {
    // Each row is padded to a multiple of four bytes, as the format requires: a width of 5 needs
    // 15 bytes, and (15 + 3) & ~3 is 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * height);
    std::vector<uint8_t> file(54 + pixelBytes, 0);
    auto put16 = [&](size_t at, uint32_t v) {
        file[at] = static_cast<uint8_t>(v);
        file[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    // The pixels follow the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, pixelBytes);
    for (int y = 0; y < height; ++y) {
        // The bottom row is stored first: with a height of 2, y = 0 goes to the second row.
        uint8_t* row = &file[54 + static_cast<size_t>(rowBytes) * static_cast<size_t>(height - 1 - y)];
        for (int x = 0; x < width; ++x) {
            const Rgb c = colorAt(x, y);
            row[x * 3] = c.blue;
            row[x * 3 + 1] = c.green;
            row[x * 3 + 2] = c.red;
        }
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
}

}  // namespace game_test
