// Pixel storage and compositing of a picture being made.
#include "canvas.h"

namespace artgen {

// Keeps colour and opacity in two arrays of one size, both starting out clear, and changes them
// together. Blending and drawing go through Set, which drops whatever falls outside.
Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      colour_(static_cast<size_t>(width) * static_cast<size_t>(height)),
      opaque_(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}

void Canvas::Set(int x, int y, Rgb colour) {
    if (!Contains(x, y)) return;
    colour_[Index(x, y)] = colour;
    opaque_[Index(x, y)] = 1;
}

void Canvas::Erase(int x, int y) {
    if (!Contains(x, y)) return;
    colour_[Index(x, y)] = Rgb{};
    opaque_[Index(x, y)] = 0;
}

void Canvas::Blend(int x, int y, Rgb colour, double alpha) {
    if (!Contains(x, y) || alpha <= 0.0) return;
    if (Opaque(x, y))
        Set(x, y, Mix(At(x, y), colour, alpha >= 1.0 ? 1.0 : alpha));
    else if (alpha >= 0.5)
        Set(x, y, colour);
}

void Canvas::Draw(const Canvas& source, int left, int top) {
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            if (source.Opaque(x, y)) Set(left + x, top + y, source.At(x, y));
}

}  // namespace artgen
