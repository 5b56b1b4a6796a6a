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

using bmp_test::BmpFields;

constexpr int kWidth = 4;
constexpr int kHeight = 2;

BmpFields EightBit() {
    BmpFields fields;
    fields.width = kWidth;
    fields.height = kHeight;
    fields.bitCount = 8;
    fields.colorsUsed = 8;
    fields.palette.assign(8, bmp_test::Rgb{10, 20, 30});
    fields.pixels.assign(kWidth * kHeight, 1);
    return fields;
}

BmpFields Bitfields16(uint32_t r, uint32_t g, uint32_t b) {
    BmpFields fields;
    fields.width = kWidth;
    fields.height = kHeight;
    fields.bitCount = 16;
    fields.compression = 3;
    fields.redMask = r;
    fields.greenMask = g;
    fields.blueMask = b;
    fields.pixels.assign(kWidth * 2 * kHeight, 0x55);
    return fields;
}

BmpFields Rle8(std::vector<uint8_t> stream) {
    BmpFields fields = EightBit();
    fields.compression = 1;
    fields.pixels = std::move(stream);
    return fields;
}

BmpFields Rle4(std::vector<uint8_t> stream) {
    BmpFields fields = EightBit();
    fields.bitCount = 4;
    fields.compression = 2;
    fields.pixels = std::move(stream);
    return fields;
}

using Bytes = std::vector<uint8_t>;
using Edit = void (*)(BmpFields&);

struct BadFile {
    std::string name;
    std::function<Bytes()> bytes;
};

BadFile Changed(std::string name, BmpFields fields, Edit edit) {
    edit(fields);
    return {std::move(name), [fields] { return bmp_test::WriteBmp(fields); }};
}

BadFile Written(std::string name, BmpFields fields) {
    return {std::move(name), [fields] { return bmp_test::WriteBmp(fields); }};
}

BadFile CutAt(std::string name, BmpFields fields, size_t size) {
    return {std::move(name), [fields, size] {
                Bytes file = bmp_test::WriteBmp(fields);
                file.resize(std::min(size, file.size()));
                return file;
            }};
}

BadFile Poked(std::string name, size_t at, uint8_t value) {
    return {std::move(name), [at, value] {
                Bytes file = bmp_test::WriteBmp(EightBit());
                file[at] = value;
                return file;
            }};
}

std::vector<BadFile> BadFiles() {
    const size_t palette = 14 + 40;
    const size_t pixels = palette + 8 * 4;
    BmpFields os2 = EightBit();
    os2.headerSize = 12;
    const BmpFields masks = Bitfields16(0x7C00, 0x03E0, 0x1F);
    return {
        {"Empty", [] { return Bytes(); }},
        CutAt("CutInMagic", EightBit(), 1),
        CutAt("CutInFileHeader", EightBit(), 10),
        CutAt("CutBeforeInfoHeader", EightBit(), 14),
        CutAt("CutInHeaderSize", EightBit(), 16),
        CutAt("CutInInfoHeader", EightBit(), 14 + 39),
        CutAt("CutBeforePalette", EightBit(), palette),
        CutAt("CutInPalette", EightBit(), palette + 13),
        CutAt("CutBeforePixels", EightBit(), pixels),
        CutAt("CutOneBytePixelShort", EightBit(), pixels + kWidth * kHeight - 1),
        CutAt("CutInMasks", masks, 14 + 40 + 6),
        CutAt("CutInOs2Header", os2, 14 + 11),
        CutAt("CutInOs2Palette", os2, 14 + 12 + 3 * 100),
        Poked("BadMagic", 1, 'A'),
        Poked("PixelOffsetInsideHeader", 10, 20),
        Changed("UnknownHeaderSize", EightBit(), [](BmpFields& s) { s.headerSize = 64; }),
        Changed("HeaderLargerThanFile", EightBit(), [](BmpFields& s) {
            s.headerSize = 124;
            s.palette.clear();
            s.pixels.clear();
        }),
        Changed("ZeroWidth", EightBit(), [](BmpFields& s) { s.width = 0; }),
        Changed("ZeroHeight", EightBit(), [](BmpFields& s) { s.height = 0; }),
        Changed("NegativeWidth", EightBit(), [](BmpFields& s) { s.width = -kWidth; }),
        Changed("OverflowingSize46344Squared", EightBit(), [](BmpFields& s) { s.width = s.height = 46344; }),
        Changed("WiderThanBound", EightBit(), [](BmpFields& s) { s.width = 16385; }),
        Changed("TallerThanBound", EightBit(), [](BmpFields& s) { s.height = -16385; }),
        Changed("HeightIntMin", EightBit(), [](BmpFields& s) { s.height = INT32_MIN; }),
        Changed("MorePixelBytesThanBound", EightBit(), [](BmpFields& s) { s.width = s.height = 16384; }),
        Changed("HugeOs2TwentyFourBit", os2, [](BmpFields& s) {
            s.bitCount = 24;
            s.width = s.height = 65535;
            s.palette.clear();
        }),
        Changed("HugeRle8", Rle8({2, 1, 0, 1}), [](BmpFields& s) { s.width = s.height = 60000; }),
        Changed("TwoPlanes", EightBit(), [](BmpFields& s) { s.planes = 2; }),
        Changed("TwoBitPixels", EightBit(), [](BmpFields& s) { s.bitCount = 2; }),
        Changed("ZeroBitPixels", EightBit(), [](BmpFields& s) { s.bitCount = 0; }),
        Changed("Os2SixteenBit", os2, [](BmpFields& s) {
            s.bitCount = 16;
            s.palette.clear();
        }),
        Changed("Rle8AtFourBits", Rle8({4, 1, 0, 1}), [](BmpFields& s) { s.bitCount = 4; }),
        Changed("Rle4AtEightBits", Rle4({4, 0x11, 0, 1}), [](BmpFields& s) { s.bitCount = 8; }),
        Changed("BitfieldsAtTwentyFourBits", masks, [](BmpFields& s) { s.bitCount = 24; }),
        Changed("TopDownRle8", Rle8({4, 1, 0, 0, 4, 1, 0, 1}), [](BmpFields& s) { s.height = -kHeight; }),
        Changed("JpegCompression", EightBit(), [](BmpFields& s) { s.compression = 4; }),
        Changed("PngCompression", EightBit(), [](BmpFields& s) { s.compression = 5; }),
        Changed("PaletteOf257At8Bits", EightBit(), [](BmpFields& s) { s.colorsUsed = 257; }),
        Changed("PaletteOf3At1Bit", EightBit(), [](BmpFields& s) {
            s.bitCount = 1;
            s.colorsUsed = 3;
        }),
        Changed("PaletteBeyondFile", EightBit(), [](BmpFields& s) { s.colorsUsed = 200; }),
        Changed("PixelOutsidePalette", EightBit(), [](BmpFields& s) { s.pixels[3] = 9; }),
        Written("Rle8RunPastRow", Rle8({kWidth + 1, 1, 0, 0, 4, 1, 0, 1})),
        Written("Rle8AbsolutePastRow", Rle8({0, 6, 1, 1, 1, 1, 1, 1, 0, 1})),
        Written("Rle8RowsPastImage", Rle8({4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 1})),
        Written("Rle8DeltaPastImage", Rle8({0, 2, 0, 5, 2, 1, 0, 1})),
        Written("Rle8DeltaPastRow", Rle8({0, 2, 9, 0, 2, 1, 0, 1})),
        Written("Rle4RunPastRow", Rle4({kWidth + 2, 0x12, 0, 0, 4, 0x11, 0, 1})),
        Written("Rle4RowsPastImage", Rle4({4, 0x11, 0, 0, 4, 0x11, 0, 0, 4, 0x11, 0, 1})),
        Written("Rle8CutInAbsoluteRun", Rle8({0, 4, 1})),
        Written("MaskZero", Bitfields16(0x7C00, 0, 0x1F)),
        Written("MasksOverlap", Bitfields16(0x7C00, 0x07E0, 0x1F)),
        Written("MaskNotContiguous", Bitfields16(0x7C00, 0x0360, 0x1F)),
        Written("MaskOutside16Bits", Bitfields16(0x7C0000, 0x03E0, 0x1F)),
        Changed("AlphaMaskOverlapsV5", masks, [](BmpFields& s) {
            s.headerSize = 124;
            s.alphaMask = 0x8001;
        }),
        Changed("PixelOffsetBeyondFile", EightBit(), [](BmpFields& s) {
            s.pixelOffset = 5000;
            s.pixels.clear();
        }),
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
