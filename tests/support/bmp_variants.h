// One small valid file of every variant the bitmap reader offers: 1-, 4- and
// 8-bit palettes, both run-length formats, 16-bit 5-5-5 and bit-fields, 24
// and 32 bits, top-down rows, every header from OS/2's to V5. Each shows the
// same picture, so a test can check what it decodes to; the fuzzer starts
// from the same files.
#pragma once

#include "support/bmp_writer.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace bmp_variants {

using bmp_test::BmpFields;
using bmp_test::Rgb;

// Black first: it must come out as exactly 0, the colour key.
inline const std::vector<Rgb> kColors = {{0, 0, 0},     {255, 255, 255}, {200, 16, 40},   {16, 200, 90},
                                         {40, 90, 220}, {255, 255, 0},   {128, 128, 128}, {1, 2, 3}};
constexpr int kWidth = 5;  // odd, so every depth pads its rows
constexpr int kHeight = 3;

// What a pixel at (x, y) shows in the test picture, as an index into kColors.
inline int Picture(int x, int y, int colors) { return (x + 3 * y) % colors; }

// How each channel of `c` is stored under the given masks.
inline uint32_t Pack(const Rgb& c, uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    auto place = [](uint8_t v, uint32_t mask) {
        const int shift = __builtin_ctz(mask);
        const int bits = __builtin_popcount(mask);
        return (uint32_t(v >> (8 - bits)) << shift) & mask;
    };
    return place(c.r, redMask) | place(c.g, greenMask) | place(c.b, blueMask);
}

struct Variant {
    std::string name;
    std::function<BmpFields()> make;
    int colors = 8;       // how many of kColors the picture uses
    int channelBits = 8;  // precision of red and blue (green: greenBits)
    int greenBits = 8;
    // Why another reader of the format may refuse or misread the variant,
    // where one may: ours reads it all the same.
    const char* oursOnly = nullptr;
};

// Test names show the variant, not its bytes.
inline void PrintTo(const Variant& variant, std::ostream* out) { *out << variant.name; }

inline BmpFields Palettised(uint32_t headerSize, uint16_t bits, int colors, bool topDown = false) {
    BmpFields fields;
    fields.headerSize = headerSize;
    fields.width = kWidth;
    fields.height = topDown ? -kHeight : kHeight;
    fields.bitCount = bits;
    fields.palette.assign(kColors.begin(), kColors.begin() + colors);
    fields.colorsUsed = headerSize == 12 ? 0 : static_cast<uint32_t>(colors);
    if (headerSize == 12) fields.palette.resize(size_t(1) << bits, Rgb{9, 9, 9});
    fields.pixels = bmp_test::PackRows(kWidth, kHeight, bits, topDown,
                                       [colors](int x, int y) { return uint32_t(Picture(x, y, colors)); });
    return fields;
}

inline BmpFields Direct(uint32_t headerSize, uint16_t bits, uint32_t compression, uint32_t r, uint32_t g, uint32_t b,
                        bool topDown = false, uint32_t junk = 0) {
    BmpFields fields;
    fields.headerSize = headerSize;
    fields.width = kWidth;
    fields.height = topDown ? -kHeight : kHeight;
    fields.bitCount = bits;
    fields.compression = compression;
    if (compression == 3) {
        fields.redMask = r;
        fields.greenMask = g;
        fields.blueMask = b;
    }
    fields.pixels = bmp_test::PackRows(kWidth, kHeight, bits, topDown,
                                       [=](int x, int y) { return Pack(kColors[Picture(x, y, 8)], r, g, b) | junk; });
    return fields;
}

inline BmpFields RunLength(uint16_t bits) {
    BmpFields fields = Palettised(40, bits, 8);
    fields.compression = bits == 8 ? 1 : 2;
    fields.pixels =
        bmp_test::EncodeRle(kWidth, kHeight, bits, [](int x, int y) { return static_cast<uint8_t>(Picture(x, y, 8)); });
    return fields;
}

// Runs, a stretch in absolute mode and a delta that skips to the next row.
inline BmpFields RunLengthMixed() {
    BmpFields fields = Palettised(40, 8, 8);
    fields.compression = 1;
    fields.pixels = {// row 2 (bottom): 5 x colour 2
                     5, 2, 0, 0,
                     // row 1: absolute 3 pixels (padded), then a run of 2
                     0, 3, 1, 5, 6, 0, 2, 4, 0, 0,
                     // row 0 (top): 2 x colour 3, delta right 1 and 0 rows, 2 x colour 7, end of bitmap
                     2, 3, 0, 2, 1, 0, 2, 7, 0, 1};
    fields.width = kWidth;
    return fields;
}

inline std::vector<Variant> Variants() {
    constexpr uint32_t r555 = 0x7C00, g555 = 0x03E0, b555 = 0x001F;
    std::vector<Variant> v = {
        {"1bit", [] { return Palettised(40, 1, 2); }, 2},
        {"4bit", [] { return Palettised(40, 4, 8); }},
        {"8bit", [] { return Palettised(40, 8, 8); }},
        {"8bitFullPalette",
         [] {
             BmpFields s = Palettised(40, 8, 8);
             s.colorsUsed = 0;
             s.palette.resize(256, Rgb{7, 7, 7});
             return s;
         }},
        {"8bitTopDown", [] { return Palettised(40, 8, 8, true); }, 8, 8, 8, "Wine loads top-down files black"},
        {"8bitV4", [] { return Palettised(108, 8, 8); }},
        {"4bitV5", [] { return Palettised(124, 4, 8); }},
        {"rle8", [] { return RunLength(8); }},
        {"rle4", [] { return RunLength(4); }},
        {"16bit555", [] { return Direct(40, 16, 0, r555, g555, b555); }, 8, 5, 5},
        {"16bit565Bitfields", [] { return Direct(40, 16, 3, 0xF800, 0x07E0, 0x001F); }, 8, 5, 6},
        {"16bit444BitfieldsV3", [] { return Direct(56, 16, 3, 0x0F00, 0x00F0, 0x000F); }, 8, 4, 4,
         "Wine refuses the 56-byte header"},
        {"16bit444BitfieldsV5", [] { return Direct(124, 16, 3, 0x0F00, 0x00F0, 0x000F); }, 8, 4, 4},
        {"24bit", [] { return Direct(40, 24, 0, 0xFF0000, 0xFF00, 0xFF); }},
        {"24bitTopDown", [] { return Direct(40, 24, 0, 0xFF0000, 0xFF00, 0xFF, true); }, 8, 8, 8,
         "Wine loads top-down files black"},
        {"24bitV2", [] { return Direct(52, 24, 0, 0xFF0000, 0xFF00, 0xFF); }, 8, 8, 8,
         "Wine refuses the 52-byte header"},
        {"24bitV3", [] { return Direct(56, 24, 0, 0xFF0000, 0xFF00, 0xFF); }, 8, 8, 8,
         "Wine refuses the 56-byte header"},
        {"24bitV4", [] { return Direct(108, 24, 0, 0xFF0000, 0xFF00, 0xFF); }},
        {"24bitV5", [] { return Direct(124, 24, 0, 0xFF0000, 0xFF00, 0xFF); }},
        {"32bitUnusedByteSet", [] { return Direct(40, 32, 0, 0xFF0000, 0xFF00, 0xFF, false, 0x7F000000); }},
        {"32bitTopDown", [] { return Direct(40, 32, 0, 0xFF0000, 0xFF00, 0xFF, true); }, 8, 8, 8,
         "Wine loads top-down files black"},
        {"32bitBitfieldsBgr", [] { return Direct(40, 32, 3, 0xFF, 0xFF00, 0xFF0000); }},
        {"32bitBitfieldsV4", [] { return Direct(108, 32, 3, 0xFF0000, 0xFF00, 0xFF); }},
        {"32bitBitfieldsV5Alpha",
         [] {
             BmpFields s = Direct(124, 32, 3, 0xFF0000, 0xFF00, 0xFF, false, 0xFF000000);
             s.alphaMask = 0xFF000000;
             return s;
         }},
        {"os2OneBit", [] { return Palettised(12, 1, 2); }, 2},
        {"os2FourBit", [] { return Palettised(12, 4, 8); }},
        {"os2EightBit", [] { return Palettised(12, 8, 8); }},
        {"os2TwentyFourBit", [] { return Direct(12, 24, 0, 0xFF0000, 0xFF00, 0xFF); }},
    };
    return v;
}

// Every variant's file, and one stream of runs, absolute stretches and a delta.
inline std::vector<std::pair<std::string, BmpFields>> ValidFiles() {
    std::vector<std::pair<std::string, BmpFields>> files;
    for (const Variant& variant : Variants()) files.emplace_back(variant.name, variant.make());
    files.emplace_back("rle8Mixed", RunLengthMixed());
    return files;
}

}  // namespace bmp_variants
