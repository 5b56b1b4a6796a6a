// How the presenters place a window's picture in their output and enlarge
// it: by the largest whole number the output holds, centred on black, each
// pixel repeated with nearest-neighbour sampling.
#pragma once

#include "core/pixels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::host {

// The scale and the top-left corner of a picture of `width` x `height` in an
// output of `outWidth` x `outHeight`: the largest whole scale that fits, at
// least 1, centred; a picture larger than the output starts at its edge.
struct Placement {
    int scale = 1;
    int x = 0, y = 0;
};
Placement PlacePicture(int width, int height, int outWidth, int outHeight);

namespace scaling_detail {

// Whole source pixels each repeated a fixed number of times: with the count
// known, the compiler writes each group in one or two stores.
template <int kScale, typename Pixel>
void RepeatPixels(const Pixel* source, int count, Pixel* out) {
    for (int i = 0; i < count; ++i, out += kScale) {
        const Pixel pixel = source[i];
        for (int k = 0; k < kScale; ++k) out[k] = pixel;
    }
}

}  // namespace scaling_detail

// `width` pixels of a row scaled by `scale`, from `first` (scaled
// coordinates) on: each source pixel repeated, without a division per pixel.
template <typename Pixel>
void ScaleRow(const Pixel* from, int first, int width, int scale, Pixel* out) {
    if (scale == 1) {
        std::copy(from + first, from + first + width, out);
        return;
    }
    const Pixel* source = from + first / scale;
    Pixel* const end = out + width;
    // What is left of the first source pixel, then whole ones, then the start of the last.
    if (const int done = first % scale) {
        const ptrdiff_t n = std::min<ptrdiff_t>(scale - done, end - out);
        std::fill(out, out + n, *source++);
        out += n;
    }
    const int whole = static_cast<int>((end - out) / scale);
    switch (scale) {
        case 2:
            scaling_detail::RepeatPixels<2>(source, whole, out);
            break;
        case 3:
            scaling_detail::RepeatPixels<3>(source, whole, out);
            break;
        case 4:
            scaling_detail::RepeatPixels<4>(source, whole, out);
            break;
        default:
            for (int i = 0; i < whole; ++i) std::fill(out + i * scale, out + (i + 1) * scale, source[i]);
    }
    out += static_cast<ptrdiff_t>(whole) * scale;
    source += whole;
    if (out < end) std::fill(out, end, *source);
}

// Row `y` of the window at `windowRect` as XRGB, black off the screen: the
// screen's own row where it is XRGB and holds the window's row whole, else
// converted into `row` (window width).
const uint32_t* XrgbRow(const PixelView& screen, const RECT& windowRect, int y, std::vector<uint32_t>* row);

bool SameRect(const RECT& a, const RECT& b);

}  // namespace plat::host
