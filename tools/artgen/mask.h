// A set of pixels: where a shape or a part of the character lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace artgen {

class Mask {
public:
    Mask(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // False outside the mask's area, so neighbours of edge pixels can be asked for.
    bool Test(int x, int y) const;
    void Set(int x, int y);
    void Add(const Mask& other);
    // Every pixel within `radius` of a set pixel (radius 1: the four neighbours).
    Mask Grown(int radius) const;

private:
    int width_;
    int height_;
    std::vector<uint8_t> bits_;
};

}  // namespace artgen
