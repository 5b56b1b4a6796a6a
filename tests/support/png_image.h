// An RGB picture read from or compared with a PNG file, for tests that look
// at what the game showed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3, top row first

    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
};

// False, with a reason, when the file is missing or not a PNG.
bool ReadPng(const std::string& path, RgbImage* image, std::string* error);
bool WritePng(const std::string& path, const RgbImage& image);

// Pixels that differ between two pictures of the same size (all, if sizes differ).
long CountDifferingPixels(const RgbImage& a, const RgbImage& b);

}  // namespace test_support
