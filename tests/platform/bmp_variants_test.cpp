// Every variant of the bitmap file format the reader offers decodes to the
// same pixels, read back through a memory DC.
#include "bmp_test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using bmp_test::BmpSpec;
using bmp_test::Rgb;

// Black first: it must come out as exactly 0, the colour key.
const std::vector<Rgb> kColors = {{0, 0, 0},     {255, 255, 255}, {200, 16, 40},   {16, 200, 90},
                                  {40, 90, 220}, {255, 255, 0},   {128, 128, 128}, {1, 2, 3}};
constexpr int kWidth = 5;  // odd, so every depth pads its rows
// With eight colours, Picture makes the rows 0 1 2 3 4, then 3 4 5 6 7, then 6 7 0 1 2. They all
// differ, so a picture decoded upside down or with a wrong row length does not match.
constexpr int kHeight = 3;

// What a pixel at (x, y) shows in the test picture, as an index into kColors.
int Picture(int x, int y, int colors) { return (x + 3 * y) % colors; }

// A channel cut to `bits` and widened back by repeating its top bits.
uint8_t Widen(uint8_t v, int bits) {
    // Expects `bits` from 1 to 8. For 200 at 5 bits the top bits are 11001, or 25.
    const int kept = v >> (8 - bits);
    int out = 0;
    // Places copies of the kept bits ever lower until the byte is full. For 25 at 5 bits the
    // shifts are 3 and -2, giving 200 | 6 = 206. Repeating the bits maps the largest value to 255
    // (248 | 7), where a plain shift would stop at 248. At 8 bits the one pass leaves the value
    // unchanged.
    for (int shift = 8 - bits; shift > -bits; shift -= bits) out |= shift >= 0 ? kept << shift : kept >> -shift;
    return static_cast<uint8_t>(out);
}

// Builds the stored pixel value, the inverse of what the decoder has to undo. For red 200 and mask
// 0xF800 the shift is 11 and the width 5, so 25 << 11 gives 0xC800.
uint32_t Pack(const Rgb& c, uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    auto place = [](uint8_t v, uint32_t mask) {
        // The result is undefined for a zero mask, so each mask must have a bit set. The
        // arithmetic also needs the bits to be contiguous and at most 8 in number.
        const int shift = __builtin_ctz(mask);
        const int bits = __builtin_popcount(mask);
        return (uint32_t(v >> (8 - bits)) << shift) & mask;
    };
    return place(c.r, redMask) | place(c.g, greenMask) | place(c.b, blueMask);
}

// The table fills this by position, so the order of the fields matters: a new one belongs at the
// end, with a default.
struct Variant {
    std::string name;
    std::function<BmpSpec()> make;
    int colors = 8;       // how many of kColors the picture uses
    int channelBits = 8;  // precision of red and blue (green: greenBits)
    int greenBits = 8;
};

// `colors` must not exceed what `bits` can index, nor the eight entries of kColors.
BmpSpec Palettised(uint32_t headerSize, uint16_t bits, int colors, bool topDown = false) {
    BmpSpec spec;
    spec.headerSize = headerSize;
    spec.width = kWidth;
    // A negative height declares that the top row is stored first. The same flag goes to PackRows,
    // so header and row order agree.
    spec.height = topDown ? -kHeight : kHeight;
    spec.bitCount = bits;
    spec.palette.assign(kColors.begin(), kColors.begin() + colors);
    spec.colorsUsed = headerSize == 12 ? 0 : static_cast<uint32_t>(colors);
    // The 12-byte header cannot state a colour count, so readers expect a full palette: 2, 16 or
    // 256 entries. The filler grey is not in kColors, so a pixel that wrongly lands on it shows
    // up.
    if (headerSize == 12) spec.palette.resize(size_t(1) << bits, Rgb{9, 9, 9});
    spec.pixels = bmp_test::PackRows(kWidth, kHeight, bits, topDown,
                                     [colors](int x, int y) { return uint32_t(Picture(x, y, colors)); });
    return spec;
}

BmpSpec Direct(uint32_t headerSize, uint16_t bits, uint32_t compression, uint32_t r, uint32_t g, uint32_t b,
               bool topDown = false, uint32_t junk = 0) {
    BmpSpec spec;
    spec.headerSize = headerSize;
    spec.width = kWidth;
    spec.height = topDown ? -kHeight : kHeight;
    spec.bitCount = bits;
    spec.compression = compression;
    // Only compression 3 puts the masks in the file. Otherwise they merely steer Pack here, and
    // must equal the layout the format fixes for that depth, such as 5-5-5 for plain 16 bits.
    if (compression == 3) {
        spec.redMask = r;
        spec.greenMask = g;
        spec.blueMask = b;
    }
    spec.pixels = bmp_test::PackRows(kWidth, kHeight, bits, topDown, [=](int x, int y) {
        // `junk` sets bits that belong to no colour. The expected colours take no account of it,
        // so a decoder that let those bits through would fail.
        return Pack(kColors[Picture(x, y, 8)], r, g, b) | junk;
    });
    return spec;
}

// Palettised supplies the header and palette; its unpacked pixels are then replaced by the encoded
// stream of the same picture.
BmpSpec RunLength(uint16_t bits) {
    BmpSpec spec = Palettised(40, bits, 8);
    spec.compression = bits == 8 ? 1 : 2;
    spec.pixels = bmp_test::EncodeRle(kWidth, kHeight, bits,
                                      [](int x, int y) { return static_cast<uint8_t>(Picture(x, y, 8)); });
    return spec;
}

// Runs, a stretch in absolute mode and a delta that skips to the next row.
BmpSpec RunLengthMixed() {
    BmpSpec spec = Palettised(40, 8, 8);
    spec.compression = 1;
    // The bottom row comes first in the stream. In the top row, two pixels bring the position to x
    // = 2, the delta moves it to 3, and the last run fills 3 and 4, so x = 2 is never written.
    spec.pixels = {
        // row 2 (bottom): 5 x colour 2
        5, 2, 0, 0,
        // row 1: absolute 3 pixels (padded), then a run of 2
        0, 3, 1, 5, 6, 0, 2, 4, 0, 0,
        // row 0 (top): 2 x colour 3, delta right 1 and 0 rows, 2 x colour 7, end of bitmap
        2, 3, 0, 2, 1, 0, 2, 7, 0, 1};
    spec.width = kWidth;
    return spec;
}

// Written top row first, the reverse of the stream, to match the order in which ReadBack returns
// pixels. The entry at x = 2 of the top row only fills the place; the test does not compare it.
const Rgb kRunLengthMixed[kHeight][kWidth] = {
    {kColors[3], kColors[3], kColors[0], kColors[7], kColors[7]},
    {kColors[1], kColors[5], kColors[6], kColors[4], kColors[4]},
    {kColors[2], kColors[2], kColors[2], kColors[2], kColors[2]}};

std::vector<Variant> Variants() {
    constexpr uint32_t r555 = 0x7C00, g555 = 0x03E0, b555 = 0x001F;
    std::vector<Variant> v = {
        {"1bit", [] { return Palettised(40, 1, 2); }, 2},
        {"4bit", [] { return Palettised(40, 4, 8); }},
        {"8bit", [] { return Palettised(40, 8, 8); }},
        {"8bitFullPalette",
         [] {
             BmpSpec s = Palettised(40, 8, 8);
             // Zero stands for the full count of the depth, here 256, so the palette is extended
             // to that length with a grey that no pixel uses.
             s.colorsUsed = 0;
             s.palette.resize(256, Rgb{7, 7, 7});
             return s;
         }},
        {"8bitTopDown", [] { return Palettised(40, 8, 8, true); }},
        {"rle8", [] { return RunLength(8); }},
        {"rle4", [] { return RunLength(4); }},
        {"16bit555", [] { return Direct(40, 16, 0, r555, g555, b555); }, 8, 5, 5},
        {"16bit565Bitfields", [] { return Direct(40, 16, 3, 0xF800, 0x07E0, 0x001F); }, 8, 5, 6},
        {"16bit444BitfieldsV5", [] { return Direct(124, 16, 3, 0x0F00, 0x00F0, 0x000F); }, 8, 4, 4},
        {"24bit", [] { return Direct(40, 24, 0, 0xFF0000, 0xFF00, 0xFF); }},
        {"24bitTopDown", [] { return Direct(40, 24, 0, 0xFF0000, 0xFF00, 0xFF, true); }},
        {"24bitV2", [] { return Direct(52, 24, 0, 0xFF0000, 0xFF00, 0xFF); }},
        {"24bitV3", [] { return Direct(56, 24, 0, 0xFF0000, 0xFF00, 0xFF); }},
        {"24bitV4", [] { return Direct(108, 24, 0, 0xFF0000, 0xFF00, 0xFF); }},
        {"24bitV5", [] { return Direct(124, 24, 0, 0xFF0000, 0xFF00, 0xFF); }},
        {"32bitUnusedByteSet", [] { return Direct(40, 32, 0, 0xFF0000, 0xFF00, 0xFF, false, 0x7F000000); }},
        {"32bitTopDown", [] { return Direct(40, 32, 0, 0xFF0000, 0xFF00, 0xFF, true); }},
        {"32bitBitfieldsBgr", [] { return Direct(40, 32, 3, 0xFF, 0xFF00, 0xFF0000); }},
        {"32bitBitfieldsV4", [] { return Direct(108, 32, 3, 0xFF0000, 0xFF00, 0xFF); }},
        {"32bitBitfieldsV5Alpha",
         [] {
             BmpSpec s = Direct(124, 32, 3, 0xFF0000, 0xFF00, 0xFF, false, 0xFF000000);
             // Names the bits that the junk value sets in every pixel. The colours must come out
             // as if the alpha were not there.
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

void PrintTo(const Variant& variant, std::ostream* out) { *out << variant.name; }

class BmpVariantTest : public ::testing::TestWithParam<Variant> {};

// The expected colour after the loss of precision. With 5-6-5 channels, {200, 16, 40} becomes
// (206, 16, 41), while at 8 bits a channel stays as it is.
COLORREF Expected(const Variant& variant, int x, int y) {
    const Rgb& c = kColors[Picture(x, y, variant.colors)];
    return RGB(Widen(c.r, variant.channelBits), Widen(c.g, variant.greenBits), Widen(c.b, variant.channelBits));
}

// Loads the file and reads every pixel back through a memory DC.
std::vector<COLORREF> ReadBack(const std::string& path, int* width, int* height) {
    std::vector<COLORREF> pixels;
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    // An empty result signals failure, with width and height left untouched. Callers therefore
    // check the pixel count before they index.
    if (!bitmap) return pixels;
    BITMAP info{};
    EXPECT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    *width = info.bmWidth;
    *height = info.bmHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Pixels are collected row by row from the top, so (x, y) is found at y * width + x.
    for (int y = 0; y < info.bmHeight; ++y) {
        for (int x = 0; x < info.bmWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
    }
    // The bitmap has to leave the DC before it is deleted, since Windows does not delete a bitmap
    // that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return pixels;
}

TEST_P(BmpVariantTest, DecodesToThePicture) {
    const Variant& variant = GetParam();
    bmp_test::TempDir dir;
    const std::string path = dir.Write("picture.bmp", bmp_test::WriteBmp(variant.make()));
    int width = 0, height = 0;
    const std::vector<COLORREF> pixels = ReadBack(path, &width, &height);
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight)) << "not loaded";
    // The count alone cannot tell 5 x 3 from 3 x 5, as both have 15 pixels. The loop below uses
    // kWidth as its row length, so the real width must be confirmed first.
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            EXPECT_EQ(pixels[y * kWidth + x], Expected(variant, x, y)) << "at (" << x << ", " << y << ")";
        }
    }
}

// The variant's name becomes the end of the test's name, so each must be unique, without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Variants, BmpVariantTest, ::testing::ValuesIn(Variants()),
                         [](const ::testing::TestParamInfo<Variant>& param) { return param.param.name; });

// Needs its own table because this stream does not draw Picture: its rows are chosen to exercise
// the different codes.
TEST(BmpRunLength, RunsAbsoluteStretchesAndDeltasLandWhereTheySay) {
    bmp_test::TempDir dir;
    const std::string path = dir.Write("mixed.bmp", bmp_test::WriteBmp(RunLengthMixed()));
    int width = 0, height = 0;
    const std::vector<COLORREF> pixels = ReadBack(path, &width, &height);
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight)) << "not loaded";
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (y == 0 && x == 2) continue;  // skipped by the delta: left undefined
            const Rgb& c = kRunLengthMixed[y][x];
            EXPECT_EQ(pixels[y * kWidth + x], RGB(c.r, c.g, c.b)) << "at (" << x << ", " << y << ")";
        }
    }
}

}  // namespace
