// One small valid file of every variant the bitmap reader offers: 1-, 4- and
// 8-bit palettes, both run-length formats, 16-bit 5-5-5 and bit-fields, 24
// and 32 bits, top-down rows, and every header from OS/2's to V5.
#pragma once

#include "support/bmp_writer.h"

#include <cstdint>
#include <vector>

namespace bmp_variants {

struct NamedBmp {
    const char* name;
    bmp_test::BmpSpec spec;
};

namespace detail {

using bmp_test::BmpSpec;
using bmp_test::Rgb;

constexpr int kWidth = 7;  // odd, so every depth pads its rows
constexpr int kHeight = 5;

// The index climbs by one per column and three per row, then wraps at `colors`, which must not be
// zero: with 16 colours, pixel (6, 4) is 18 % 16 = 2.
inline uint32_t Picture(int x, int y, uint32_t colors) { return static_cast<uint32_t>(x + 3 * y) % colors; }

// The casts wrap modulo 256, so entry 7 is (3, 178, 125). As 37 is odd, red alone keeps up to 256
// entries distinct.
inline std::vector<Rgb> Palette(int count) {
    std::vector<Rgb> palette;
    for (int i = 0; i < count; ++i) {
        palette.push_back(Rgb{static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 11),
                              static_cast<uint8_t>(i * 91)});
    }
    return palette;
}

inline BmpSpec Palettised(uint32_t headerSize, uint16_t bits, bool topDown = false) {
    const int colors = bits == 1 ? 2 : 16;
    BmpSpec spec;
    spec.headerSize = headerSize;
    spec.width = kWidth;
    // The sign in the header and the flag given to PackRows must agree, or the rows would be
    // stored in the other order from the one declared.
    spec.height = topDown ? -kHeight : kHeight;
    spec.bitCount = bits;
    // The 12-byte OS/2 header has no field for a colour count, so its palette must hold all 1 <<
    // bits entries. Longer headers declare the shorter palette in colorsUsed: 16 entries even at 8
    // bits.
    spec.palette = Palette(headerSize == 12 ? 1 << bits : colors);
    spec.colorsUsed = headerSize == 12 ? 0 : static_cast<uint32_t>(colors);
    spec.pixels = bmp_test::PackRows(kWidth, kHeight, bits, topDown,
                                     [=](int x, int y) { return Picture(x, y, static_cast<uint32_t>(colors)); });
    return spec;
}

inline BmpSpec RunLength(uint16_t bits) {
    BmpSpec spec = Palettised(40, bits);
    // Compression 1 is the 8-bit run-length format and 2 the 4-bit one, so `bits` must be 8 or 4.
    // Header and palette stay as Palettised made them.
    spec.compression = bits == 8 ? 1 : 2;
    // Row 0 becomes 5 5 5 3 4 5 6: a run of three, then four pixels that differ from their
    // neighbours.
    spec.pixels = bmp_test::EncodeRle(kWidth, kHeight, bits, [](int x, int y) {
        return static_cast<uint8_t>(x < 3 ? 5 : Picture(x, y, 16));  // runs and absolute stretches
    });
    return spec;
}

// A delta jump and an early end of bitmap, as some writers leave them.
inline BmpSpec RunLengthWithDelta() {
    BmpSpec spec = Palettised(40, 8);
    spec.compression = 1;
    // Three 1s; a delta of 2 columns and 1 row, to column 5 of the second stored row; two 4s up to
    // the row's end; end of line. Then an absolute stretch 1 2 3 with its pad byte and four 9s
    // fill the third row, and 0, 1 ends the bitmap with two rows unwritten.
    spec.pixels = {3, 1, 0, 2, 2, 1, 2, 4, 0, 0, 0, 3, 1, 2, 3, 0, 4, 9, 0, 1};
    return spec;
}

inline BmpSpec Direct(uint32_t headerSize, uint16_t bits, uint32_t compression, uint32_t r, uint32_t g,
                      uint32_t b, bool topDown = false) {
    BmpSpec spec;
    spec.headerSize = headerSize;
    spec.width = kWidth;
    spec.height = topDown ? -kHeight : kHeight;
    spec.bitCount = bits;
    spec.compression = compression;
    // The masks always shape the pixels below, but the header carries them only for bit-fields
    // (3); otherwise they must match the format's fixed layout.
    if (compression == 3) {
        spec.redMask = r;
        spec.greenMask = g;
        spec.blueMask = b;
    }
    spec.pixels = bmp_test::PackRows(kWidth, kHeight, bits, topDown, [=](int x, int y) {
        // Multiplying spreads the small index over all the channels, and the shifts make them
        // differ. Index 1 under the usual 8-bit masks gives 0x036028.
        const uint32_t v = Picture(x, y, 251) * 0x01030507u;
        return (v & r) | ((v >> 3) & g) | ((v >> 5) & b);
    });
    return spec;
}

}  // namespace detail

inline std::vector<NamedBmp> ValidVariants() {
    using namespace detail;
    constexpr uint32_t r555 = 0x7C00, g555 = 0x03E0, b555 = 0x001F;
    BmpSpec alpha = Direct(124, 32, 3, 0xFF0000, 0xFF00, 0xFF);
    // Direct knows no alpha, so the mask is added afterwards and the alpha bits of the computed
    // pixels stay zero.
    alpha.alphaMask = 0xFF000000;
    return {
        {"pal1", Palettised(40, 1)},
        {"pal4", Palettised(40, 4)},
        {"pal8", Palettised(40, 8)},
        {"pal8-topdown", Palettised(40, 8, true)},
        {"rle4", RunLength(4)},
        {"rle8", RunLength(8)},
        {"rle8-delta", RunLengthWithDelta()},
        {"rgb16-555", Direct(40, 16, 0, r555, g555, b555)},
        {"rgb16-565-bitfields", Direct(40, 16, 3, 0xF800, 0x07E0, 0x001F)},
        {"rgb16-444-bitfields-v3", Direct(56, 16, 3, 0x0F00, 0x00F0, 0x000F)},
        {"rgb24", Direct(40, 24, 0, 0xFF0000, 0xFF00, 0xFF)},
        {"rgb24-topdown", Direct(40, 24, 0, 0xFF0000, 0xFF00, 0xFF, true)},
        {"rgb24-v2", Direct(52, 24, 0, 0xFF0000, 0xFF00, 0xFF)},
        {"rgb32", Direct(40, 32, 0, 0xFF0000, 0xFF00, 0xFF)},
        {"rgb32-topdown", Direct(40, 32, 0, 0xFF0000, 0xFF00, 0xFF, true)},
        {"rgb32-bitfields-bgr", Direct(40, 32, 3, 0xFF, 0xFF00, 0xFF0000)},
        {"rgb32-bitfields-v4", Direct(108, 32, 3, 0xFF0000, 0xFF00, 0xFF)},
        {"rgb32-bitfields-v5-alpha", alpha},
        {"pal8-v4", Palettised(108, 8)},
        {"pal4-v5", Palettised(124, 4)},
        {"os2-pal1", Palettised(12, 1)},
        {"os2-pal4", Palettised(12, 4)},
        {"os2-pal8", Palettised(12, 8)},
        {"os2-rgb24", Direct(12, 24, 0, 0xFF0000, 0xFF00, 0xFF)},
    };
}

}  // namespace bmp_variants
