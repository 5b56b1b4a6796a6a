// A picture being made: RGB pixels, each either opaque or clear (clear is
// what becomes the black colour key in a bitmap).
#pragma once

#include "colour.h"

#include <cstddef>
#include <vector>

namespace artgen {

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    bool Opaque(int x, int y) const { return Contains(x, y) && opaque_[Index(x, y)] != 0; }
    Rgb At(int x, int y) const { return colour_[Index(x, y)]; }

    // Outside the canvas these do nothing, so shapes may run over the edges.
    void Set(int x, int y, Rgb colour);
    void Erase(int x, int y);
    // Covers the pixel by `alpha` (0 to 1). A clear pixel has nothing to mix
    // with, so it takes the colour only when covered by at least half: soft
    // edges must never fade towards the black colour key.
    void Blend(int x, int y, Rgb colour, double alpha);

    // Draws the opaque pixels of `source` with its (0, 0) at (left, top).
    void Draw(const Canvas& source, int left, int top);

private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<Rgb> colour_;
    std::vector<uint8_t> opaque_;
};

}  // namespace artgen
