// Pixel sets and their growth into outlines.
#include "mask.h"

namespace artgen {

// Keeps a set of pixels as one byte each, row after row; Test and Set ignore positions outside the
// area, so Add and Grown need no edge checks.
Mask::Mask(int width, int height)
    : width_(width), height_(height), bits_(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}

bool Mask::Test(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] != 0;
}

void Mask::Set(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = 1;
}

void Mask::Add(const Mask& other) {
    // A smaller `other` simply reads as unset beyond its edges.
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (other.Test(x, y)) Set(x, y);
}

Mask Mask::Grown(int radius) const {
    // Growth goes into a new mask, since pixels added to this one would be met later in the scan
    // and spread again.
    Mask grown(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (!Test(x, y)) continue;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (dx * dx + dy * dy <= radius * radius) grown.Set(x + dx, y + dy);
        }
    return grown;
}

}  // namespace artgen
