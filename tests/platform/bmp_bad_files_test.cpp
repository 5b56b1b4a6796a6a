// Files the bitmap reader must refuse: each gives null at once, with one line
// on stderr, and never a crash, a read past the data or a huge allocation.
#include "bmp_test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using bmp_test::BmpSpec;

constexpr int kWidth = 4;
constexpr int kHeight = 2;

BmpSpec EightBit() {
    BmpSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.bitCount = 8;
    spec.colorsUsed = 8;
    spec.palette.assign(8, bmp_test::Rgb{10, 20, 30});
    spec.pixels.assign(kWidth * kHeight, 1);
    return spec;
}

BmpSpec Bitfields16(uint32_t r, uint32_t g, uint32_t b) {
    BmpSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.bitCount = 16;
    spec.compression = 3;
    spec.redMask = r;
    spec.greenMask = g;
    spec.blueMask = b;
    spec.pixels.assign(kWidth * 2 * kHeight, 0x55);
    return spec;
}

BmpSpec Rle8(std::vector<uint8_t> stream) {
    BmpSpec spec = EightBit();
    spec.compression = 1;
    spec.pixels = std::move(stream);
    return spec;
}

BmpSpec Rle4(std::vector<uint8_t> stream) {
    BmpSpec spec = EightBit();
    spec.bitCount = 4;
    spec.compression = 2;
    spec.pixels = std::move(stream);
    return spec;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> file, size_t size) {
    file.resize(std::min(size, file.size()));
    return file;
}
std::vector<uint8_t> Cut(const BmpSpec& spec, size_t size) { return Cut(bmp_test::WriteBmp(spec), size); }

template <typename Edit>
std::vector<uint8_t> Edited(BmpSpec spec, Edit edit) {
    edit(spec);
    return bmp_test::WriteBmp(spec);
}

struct BadFile {
    std::string name;
    std::function<std::vector<uint8_t>()> bytes;
};

std::vector<BadFile> BadFiles() {
    const size_t palette = 14 + 40;
    const size_t pixels = palette + 8 * 4;
    return {
        {"Empty", [] { return std::vector<uint8_t>(); }},
        {"CutInMagic", [] { return Cut(EightBit(), 1); }},
        {"CutInFileHeader", [] { return Cut(EightBit(), 10); }},
        {"CutBeforeInfoHeader", [] { return Cut(EightBit(), 14); }},
        {"CutInHeaderSize", [] { return Cut(EightBit(), 16); }},
        {"CutInInfoHeader", [] { return Cut(EightBit(), 14 + 39); }},
        {"CutBeforePalette", [=] { return Cut(EightBit(), palette); }},
        {"CutInPalette", [=] { return Cut(EightBit(), palette + 13); }},
        {"CutBeforePixels", [=] { return Cut(EightBit(), pixels); }},
        {"CutOneBytePixelShort", [=] { return Cut(EightBit(), pixels + kWidth * kHeight - 1); }},
        {"CutInMasks", [] { return Cut(Bitfields16(0x7C00, 0x03E0, 0x1F), 14 + 40 + 6); }},
        {"CutInOs2Header", [] { return Cut(Edited(EightBit(), [](BmpSpec& s) { s.headerSize = 12; }), 14 + 11); }},
        {"CutInOs2Palette",
         [] { return Cut(Edited(EightBit(), [](BmpSpec& s) { s.headerSize = 12; }), 14 + 12 + 3 * 100); }},
        {"BadMagic", [] { auto f = bmp_test::WriteBmp(EightBit()); f[1] = 'A'; return f; }},
        {"UnknownHeaderSize", [] { return Edited(EightBit(), [](BmpSpec& s) { s.headerSize = 64; }); }},
        {"HeaderLargerThanFile", [] { return Edited(EightBit(), [](BmpSpec& s) { s.headerSize = 124; s.palette.clear(); s.pixels.clear(); }); }},
        {"ZeroWidth", [] { return Edited(EightBit(), [](BmpSpec& s) { s.width = 0; }); }},
        {"ZeroHeight", [] { return Edited(EightBit(), [](BmpSpec& s) { s.height = 0; }); }},
        {"NegativeWidth", [] { return Edited(EightBit(), [](BmpSpec& s) { s.width = -kWidth; }); }},
        {"OverflowingSize46344Squared", [] { return Edited(EightBit(), [](BmpSpec& s) { s.width = s.height = 46344; }); }},
        {"WiderThanBound", [] { return Edited(EightBit(), [](BmpSpec& s) { s.width = 16385; }); }},
        {"TallerThanBound", [] { return Edited(EightBit(), [](BmpSpec& s) { s.height = -16385; }); }},
        {"HeightIntMin", [] { return Edited(EightBit(), [](BmpSpec& s) { s.height = INT32_MIN; }); }},
        {"MorePixelBytesThanBound", [] { return Edited(EightBit(), [](BmpSpec& s) { s.width = s.height = 16384; }); }},
        {"HugeOs2TwentyFourBit",
         [] { return Edited(EightBit(), [](BmpSpec& s) { s.headerSize = 12; s.bitCount = 24; s.width = s.height = 65535; s.palette.clear(); }); }},
        {"HugeRle8", [] { return Edited(Rle8({2, 1, 0, 1}), [](BmpSpec& s) { s.width = s.height = 60000; }); }},
        {"TwoPlanes", [] { return Edited(EightBit(), [](BmpSpec& s) { s.planes = 2; }); }},
        {"TwoBitPixels", [] { return Edited(EightBit(), [](BmpSpec& s) { s.bitCount = 2; }); }},
        {"ZeroBitPixels", [] { return Edited(EightBit(), [](BmpSpec& s) { s.bitCount = 0; }); }},
        {"Os2SixteenBit", [] { return Edited(EightBit(), [](BmpSpec& s) { s.headerSize = 12; s.bitCount = 16; s.palette.clear(); }); }},
        {"Rle8AtFourBits", [] { return Edited(Rle8({4, 1, 0, 1}), [](BmpSpec& s) { s.bitCount = 4; }); }},
        {"Rle4AtEightBits", [] { return Edited(Rle4({4, 0x11, 0, 1}), [](BmpSpec& s) { s.bitCount = 8; }); }},
        {"BitfieldsAtTwentyFourBits", [] { return Edited(Bitfields16(0xFF0000, 0xFF00, 0xFF), [](BmpSpec& s) { s.bitCount = 24; }); }},
        {"TopDownRle8", [] { return Edited(Rle8({4, 1, 0, 0, 4, 1, 0, 1}), [](BmpSpec& s) { s.height = -kHeight; }); }},
        {"JpegCompression", [] { return Edited(EightBit(), [](BmpSpec& s) { s.compression = 4; }); }},
        {"PngCompression", [] { return Edited(EightBit(), [](BmpSpec& s) { s.compression = 5; }); }},
        {"PaletteOf257At8Bits", [] { return Edited(EightBit(), [](BmpSpec& s) { s.colorsUsed = 257; }); }},
        {"PaletteOf3At1Bit", [] { return Edited(EightBit(), [](BmpSpec& s) { s.bitCount = 1; s.colorsUsed = 3; }); }},
        {"PaletteBeyondFile", [] { return Edited(EightBit(), [](BmpSpec& s) { s.colorsUsed = 200; }); }},
        {"PixelOutsidePalette", [] { return Edited(EightBit(), [](BmpSpec& s) { s.pixels[3] = 9; }); }},
        {"Rle8RunPastRow", [] { return bmp_test::WriteBmp(Rle8({kWidth + 1, 1, 0, 0, 4, 1, 0, 1})); }},
        {"Rle8AbsolutePastRow", [] { return bmp_test::WriteBmp(Rle8({0, 6, 1, 1, 1, 1, 1, 1, 0, 1})); }},
        {"Rle8RowsPastImage", [] { return bmp_test::WriteBmp(Rle8({4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 1})); }},
        {"Rle8DeltaPastImage", [] { return bmp_test::WriteBmp(Rle8({0, 2, 0, 5, 2, 1, 0, 1})); }},
        {"Rle8DeltaPastRow", [] { return bmp_test::WriteBmp(Rle8({0, 2, 9, 0, 2, 1, 0, 1})); }},
        {"Rle4RunPastRow", [] { return bmp_test::WriteBmp(Rle4({kWidth + 2, 0x12, 0, 0, 4, 0x11, 0, 1})); }},
        {"Rle4RowsPastImage", [] { return bmp_test::WriteBmp(Rle4({4, 0x11, 0, 0, 4, 0x11, 0, 0, 4, 0x11, 0, 1})); }},
        {"Rle8CutInAbsoluteRun", [] { return bmp_test::WriteBmp(Rle8({0, 4, 1})); }},
        {"MaskZero", [] { return bmp_test::WriteBmp(Bitfields16(0x7C00, 0, 0x1F)); }},
        {"MasksOverlap", [] { return bmp_test::WriteBmp(Bitfields16(0x7C00, 0x07E0, 0x1F)); }},
        {"MaskNotContiguous", [] { return bmp_test::WriteBmp(Bitfields16(0x7C00, 0x0360, 0x1F)); }},
        {"MaskOutside16Bits", [] { return bmp_test::WriteBmp(Bitfields16(0x7C0000, 0x03E0, 0x1F)); }},
        {"AlphaMaskOverlapsV5",
         [] { return Edited(Bitfields16(0x7C00, 0x03E0, 0x1F), [](BmpSpec& s) { s.headerSize = 124; s.alphaMask = 0x8001; }); }},
        {"PixelOffsetBeyondFile", [] { return Edited(EightBit(), [](BmpSpec& s) { s.pixelOffset = 5000; s.pixels.clear(); }); }},
        {"PixelOffsetInsideHeader", [] { auto f = bmp_test::WriteBmp(EightBit()); f[10] = 20; f[11] = 0; return f; }},
    };
}

void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

class BmpBadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BmpBadFileTest, GivesNull) {
    bmp_test::TempDir dir;
    const std::string path = dir.Write("bad.bmp", GetParam().bytes());
    ::testing::internal::CaptureStderr();
    HANDLE image = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(image, nullptr);
    if (image) DeleteObject(image);
    // One line, naming the file.
    EXPECT_NE(said.find(path), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

INSTANTIATE_TEST_SUITE_P(Files, BmpBadFileTest, ::testing::ValuesIn(BadFiles()),
                         [](const ::testing::TestParamInfo<BadFile>& param) { return param.param.name; });

// Paths that are not readable regular files.
class BmpBadPathTest : public ::testing::Test {
protected:
    HANDLE Load(const std::string& path, std::string* said) {
        ::testing::internal::CaptureStderr();
        HANDLE image = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        *said = ::testing::internal::GetCapturedStderr();
        return image;
    }
    bmp_test::TempDir dir_;
};

TEST_F(BmpBadPathTest, MissingFileSaysSo) {
    std::string said;
    EXPECT_EQ(Load(dir_.File("absent.bmp"), &said), nullptr);
    EXPECT_NE(said.find("absent.bmp"), std::string::npos);
    EXPECT_NE(said.find("No such file"), std::string::npos) << said;
}

TEST_F(BmpBadPathTest, DirectoryIsRefused) {
    std::string said;
    EXPECT_EQ(Load(dir_.Path(), &said), nullptr);
    EXPECT_NE(said.find("directory"), std::string::npos) << said;
}

TEST_F(BmpBadPathTest, FifoIsRefusedWithoutBlocking) {
    const std::string path = dir_.File("pipe.bmp");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::string said;
    EXPECT_EQ(Load(path, &said), nullptr);  // a blocking open would hang here
    EXPECT_NE(said.find("FIFO"), std::string::npos) << said;
}

TEST_F(BmpBadPathTest, UnreadableFileIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
    const std::string path = dir_.Write("locked.bmp", bmp_test::WriteBmp(EightBit()));
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    std::string said;
    EXPECT_EQ(Load(path, &said), nullptr);
    EXPECT_NE(said.find("Permission denied"), std::string::npos) << said;
}

TEST(BmpLoadImage, OnlyBitmapFilesAtTheirOwnSizeAreOffered) {
    bmp_test::TempDir dir;
    const std::string path = dir.Write("good.bmp", bmp_test::WriteBmp(EightBit()));
    const char* file = path.c_str();
    EXPECT_EQ(LoadImageA(nullptr, nullptr, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, file, IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, file, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, file, IMAGE_BITMAP, 8, 8, LR_LOADFROMFILE), nullptr);
    HANDLE image = LoadImageA(nullptr, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    EXPECT_NE(image, nullptr);
    EXPECT_TRUE(DeleteObject(image));
}

}  // namespace
