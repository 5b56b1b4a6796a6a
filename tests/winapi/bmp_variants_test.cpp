// Every variant of the bitmap file format the reader offers decodes to the
// same pixels, read back through a memory DC.
#include "bmp_test_files.h"
#include "support/bmp_variants.h"
#include "test_platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using bmp_test::Rgb;
using bmp_variants::kColors;
using bmp_variants::kHeight;
using bmp_variants::kWidth;
using bmp_variants::Picture;
using bmp_variants::RunLengthMixed;
using bmp_variants::Variant;
using bmp_variants::Variants;

// A channel cut to `bits` and widened back by repeating its top bits.
uint8_t Widen(uint8_t v, int bits) {
    const int kept = v >> (8 - bits);
    int out = 0;
    // Lays copies of the kept bits side by side from the top down, cutting the last to fit. For
    // 200 at 5 bits, kept is 25: shift 3 gives 200, shift -2 adds 25 >> 2 = 6, and the result is
    // 206. At 8 bits the value comes back unchanged. `bits` must be 1 to 8, as zero would never
    // end the loop.
    for (int shift = 8 - bits; shift > -bits; shift -= bits) out |= shift >= 0 ? kept << shift : kept >> -shift;
    return static_cast<uint8_t>(out);
}

// Indexed by y and then x with the top row first, as ReadBack returns pixels. The entry at row 0,
// column 2 only fills the place and is not compared.
const Rgb kRunLengthMixed[kHeight][kWidth] = {{kColors[3], kColors[3], kColors[0], kColors[7], kColors[7]},
                                              {kColors[1], kColors[5], kColors[6], kColors[4], kColors[4]},
                                              {kColors[2], kColors[2], kColors[2], kColors[2], kColors[2]}};

class BmpVariantTest : public ::testing::TestWithParam<Variant> {};

// Green has its own width because 16-bit formats may give it six bits and the other channels five.
COLORREF Expected(const Variant& variant, int x, int y) {
    const Rgb& c = kColors[Picture(x, y, variant.colors)];
    return RGB(Widen(c.r, variant.channelBits), Widen(c.g, variant.greenBits), Widen(c.b, variant.channelBits));
}

// Loads the file and reads every pixel back through a memory DC.
std::vector<COLORREF> ReadBack(const std::string& path, int* width, int* height) {
    // An empty result means the load failed; width and height then keep the caller's values.
    std::vector<COLORREF> pixels;
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!bitmap) return pixels;
    BITMAP info{};
    EXPECT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    *width = info.bmWidth;
    *height = info.bmHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Goes from the top row down whatever the row order in the file, so the pixel at (x, y) is at
    // y * width + x.
    for (int y = 0; y < info.bmHeight; ++y) {
        for (int x = 0; x < info.bmWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
    }
    // The bitmap has to leave the DC before it can be deleted.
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
    using test_platform::Holds;
    // Comes after the load, so each variant is read even where its pixels are not compared.
    if (!test_platform::Checked(variant.oursOnly ? Holds::OnOurLayer : Holds::Everywhere)) return;
    // Must stop the test on a mismatch, since the loops below index pixels without a check of
    // their own. The two sizes are then checked separately, because swapped ones would give the
    // same count.
    ASSERT_EQ(pixels.size(), size_t(kWidth * kHeight)) << "not loaded";
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            EXPECT_EQ(pixels[y * kWidth + x], Expected(variant, x, y)) << "at (" << x << ", " << y << ")";
        }
    }
}

// The variant's name becomes part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Variants, BmpVariantTest, ::testing::ValuesIn(Variants()),
                         [](const ::testing::TestParamInfo<Variant>& param) { return param.param.name; });

// Compares with the table's full 8-bit colours, so no channel goes through Widen here.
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
