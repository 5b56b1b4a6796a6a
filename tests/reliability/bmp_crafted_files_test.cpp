// Crafted bitmap files beyond the reader's own bad-file table: every cut of
// every valid variant, sizes that are negative or wrap 32-bit arithmetic,
// palettes and runs that reach too far, and paths that are not files. Each
// gives null at once.
#include "gdi/bmp_decoder.h"
#include "support/bmp_variants.h"

#include "bmp_test_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using bmp_test::BmpFields;

// Every header boundary and every byte between: no proper prefix of a valid
// file is a picture.
TEST(BmpCutShort, NoPrefixOfAnyVariantDecodes) {
    for (const auto& [name, fields] : bmp_variants::ValidFiles()) {
        const std::vector<uint8_t> whole = bmp_test::WriteBmp(fields);
        std::string problem;
        // The whole file must decode first; otherwise a refused prefix would say nothing about the
        // cut.
        ASSERT_TRUE(plat::gdi::DecodeBmp(whole, &problem).Valid()) << name << ": " << problem;
        // Starts with the empty file and stops one byte short of the whole one.
        for (size_t size = 0; size < whole.size(); ++size) {
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(size));
            // Cleared on each round, so that a reason found below was given for this cut and not
            // left from an earlier one.
            problem.clear();
            EXPECT_FALSE(plat::gdi::DecodeBmp(cut, &problem).Valid()) << name << " cut to " << size;
            EXPECT_FALSE(problem.empty()) << name << " cut to " << size;
        }
    }
}

// The 4x2 base most cases start from. A row is 4 bytes and needs no padding, so 8 pixel bytes fill
// it, and index 1 lies inside the palette of 4. Each case then breaks it in its own way.
BmpFields EightBit() {
    BmpFields fields;
    fields.width = 4;
    fields.height = 2;
    fields.bitCount = 8;
    fields.colorsUsed = 4;
    fields.palette.assign(4, bmp_test::Rgb{10, 20, 30});
    fields.pixels.assign(8, 1);
    return fields;
}

// A 2x2 base without a palette: 4 pixels of 4 bytes make the 16 bytes, and rows of 8 bytes need no
// padding.
BmpFields ThirtyTwoBit() {
    BmpFields fields;
    fields.width = 2;
    fields.height = 2;
    fields.bitCount = 32;
    fields.pixels.assign(16, 0x40);
    return fields;
}

// Compression 3 is BI_BITFIELDS, where the masks say which bits of a pixel hold each colour. The
// header size chooses the form: 40 is the plain info header, 108 the V4 and 124 the V5 header.
BmpFields Masked32(uint32_t headerSize, uint32_t r, uint32_t g, uint32_t b) {
    BmpFields fields = ThirtyTwoBit();
    fields.headerSize = headerSize;
    fields.compression = 3;
    fields.redMask = r;
    fields.greenMask = g;
    fields.blueMask = b;
    return fields;
}

// Keeps the 4x2 size of EightBit but replaces the pixels with an encoded stream. Compression is 1
// (RLE8) for 8 bits and 2 (RLE4) for anything else, so bits should be 8 or 4. The palette has
// exactly colors entries, which sets the first index that is out of range.
BmpFields RunLength(int bits, uint32_t colors, std::vector<uint8_t> stream) {
    BmpFields fields = EightBit();
    fields.bitCount = static_cast<uint16_t>(bits);
    fields.compression = bits == 8 ? 1 : 2;
    fields.colorsUsed = colors;
    fields.palette.assign(colors, bmp_test::Rgb{1, 2, 3});
    fields.pixels = std::move(stream);
    return fields;
}

// Takes the fields by value, so the edit changes a copy, and it runs before the file is written.
// Cases that must alter bytes of a finished file use PutDword instead.
template <typename Edit>
std::vector<uint8_t> Edited(BmpFields fields, Edit edit) {
    edit(fields);
    return bmp_test::WriteBmp(fields);
}

// Stores the value low byte first, as BMP headers do: 1u << 20 becomes 00 00 10 00. The caller
// must leave four bytes from at onwards. In the cases below, 10 is the pixel offset and 14 the
// header size.
void PutDword(std::vector<uint8_t>& file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

struct CraftedFile {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    // A function rather than finished bytes, so a file is built only when its own test runs.
    std::function<std::vector<uint8_t>()> bytes;
};

// Found by GoogleTest when it prints the parameter; without it a failure would show the raw bytes
// of the object.
void PrintTo(const CraftedFile& file, std::ostream* out) { *out << file.name; }

std::vector<CraftedFile> CraftedFiles() {
    // The wrapping sizes all reach 2^32, which is 0 in 32 bits: 0x40000000 * 4, 65536 * 65536, and
    // 32768 * 32768 * 4. In the run-length streams a pair is a count and a value, while a leading
    // 0 is an escape: 0 ends the row, 1 ends the image, 2 moves by the next two bytes, and 3 or
    // more announces that many literal pixels. So {0, 2, 0, 3, ...} moves three rows on in an
    // image of two, and {255, 1, ...} runs 255 pixels into a row of 4.
    return {
        // Sizes that are zero or negative.
        {"Os2ZeroWidth", [] { return Edited(EightBit(), [](BmpFields& s) { s.headerSize = 12; s.width = 0; }); }},
        {"Os2ZeroHeight", [] { return Edited(EightBit(), [](BmpFields& s) { s.headerSize = 12; s.height = 0; }); }},
        {"WidthMinusOne", [] { return Edited(EightBit(), [](BmpFields& s) { s.width = -1; }); }},
        {"WidthIntMin", [] { return Edited(EightBit(), [](BmpFields& s) { s.width = INT32_MIN; }); }},
        {"ColoursUsedMinusOne", [] { return Edited(EightBit(), [](BmpFields& s) { s.colorsUsed = 0xFFFFFFFF; }); }},
        {"HeaderSizeMinusOne", [] { auto f = bmp_test::WriteBmp(EightBit()); PutDword(f, 14, 0xFFFFFFFF); return f; }},
        {"PixelOffsetMinusOne", [] { auto f = bmp_test::WriteBmp(EightBit()); PutDword(f, 10, 0xFFFFFFFF); return f; }},
        // Dimensions whose products wrap in 32 bits.
        {"WidthIntMax", [] { return Edited(ThirtyTwoBit(), [](BmpFields& s) { s.width = INT32_MAX; s.height = 1; }); }},
        {"RowBytesWrapAt32Bits", [] { return Edited(ThirtyTwoBit(), [](BmpFields& s) { s.width = 0x40000000; s.height = 1; }); }},
        {"PixelCountWrapsToZero", [] { return Edited(EightBit(), [](BmpFields& s) { s.width = s.height = 65536; }); }},
        {"PixelBytesWrapToZero", [] { return Edited(ThirtyTwoBit(), [](BmpFields& s) { s.width = s.height = 32768; }); }},
        {"TopDownPixelBytesWrap", [] { return Edited(ThirtyTwoBit(), [](BmpFields& s) { s.width = 32768; s.height = -32768; }); }},
        {"Rle8PixelCountWraps", [] { return Edited(RunLength(8, 4, {0, 1}), [](BmpFields& s) { s.width = s.height = 65536; }); }},
        // Palettes and pixels beyond the palette.
        {"PaletteOf17At4Bits", [] { return Edited(EightBit(), [](BmpFields& s) { s.bitCount = 4; s.colorsUsed = 17; }); }},
        {"OneBitPixelOutsideOneColour",
         [] { return Edited(EightBit(), [](BmpFields& s) { s.bitCount = 1; s.colorsUsed = 1; s.palette.resize(1); s.pixels = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0}; }); }},
        {"FourBitPixelOutsidePalette",
         [] { return Edited(EightBit(), [](BmpFields& s) { s.bitCount = 4; s.pixels = {0x1F, 0, 0, 0, 0x11, 0x11, 0, 0}; }); }},
        {"Rle8IndexOutsidePalette", [] { return bmp_test::WriteBmp(RunLength(8, 2, {4, 2, 0, 0, 4, 1, 0, 1})); }},
        {"Rle4IndexOutsidePalette", [] { return bmp_test::WriteBmp(RunLength(4, 2, {4, 0x13, 0, 0, 4, 0x11, 0, 1})); }},
        {"Rle8AbsoluteIndexOutsidePalette", [] { return bmp_test::WriteBmp(RunLength(8, 2, {0, 3, 1, 1, 7, 0, 0, 1})); }},
        // Runs past the row and past the image.
        {"Rle4AbsolutePastRow", [] { return bmp_test::WriteBmp(RunLength(4, 4, {0, 6, 0x11, 0x11, 0x11, 0, 0, 1})); }},
        {"Rle4DeltaPastImage", [] { return bmp_test::WriteBmp(RunLength(4, 4, {0, 2, 0, 3, 2, 0x11, 0, 1})); }},
        {"Rle8RunOfTheMostPastRow", [] { return bmp_test::WriteBmp(RunLength(8, 4, {255, 1, 0, 1})); }},
        {"Rle8RunBelowTheLastRow", [] { return bmp_test::WriteBmp(RunLength(8, 4, {4, 1, 0, 0, 4, 1, 0, 0, 1, 1})); }},
        {"Rle8DeltaToTheEndThenARun", [] { return bmp_test::WriteBmp(RunLength(8, 4, {0, 2, 4, 2, 1, 1, 0, 1})); }},
        {"Rle8EndsWithoutRows", [] { return bmp_test::WriteBmp(RunLength(8, 4, {4, 1})); }},
        {"Rle8CutInDelta", [] { return bmp_test::WriteBmp(RunLength(8, 4, {4, 1, 0, 2, 1})); }},
        // Bit-field masks.
        {"AllMasksZero", [] { return bmp_test::WriteBmp(Masked32(40, 0, 0, 0)); }},
        {"RedMaskZero32", [] { return bmp_test::WriteBmp(Masked32(40, 0, 0xFF00, 0xFF)); }},
        {"MasksOverlap32", [] { return bmp_test::WriteBmp(Masked32(40, 0xFFFF0000, 0x00FFFF00, 0xFF)); }},
        {"SameMaskTwice", [] { return bmp_test::WriteBmp(Masked32(40, 0xFF, 0xFF, 0xFF0000)); }},
        {"MasksOverlapInV4Header", [] { return bmp_test::WriteBmp(Masked32(108, 0xFF0000, 0xFF00, 0xFF00)); }},
        {"BlueMaskZeroInV5Header", [] { return bmp_test::WriteBmp(Masked32(124, 0xFF0000, 0xFF00, 0)); }},
        // Where the pixels are said to be.
        {"PixelOffsetAtFileEnd",
         [] { auto f = bmp_test::WriteBmp(EightBit()); PutDword(f, 10, static_cast<uint32_t>(f.size())); return f; }},
        {"PixelOffsetLeavesRowsShort",
         [] { auto f = bmp_test::WriteBmp(EightBit()); PutDword(f, 10, static_cast<uint32_t>(f.size() - 4)); return f; }},
        {"Rle8PixelOffsetBeyondFile",
         [] { auto f = bmp_test::WriteBmp(RunLength(8, 4, {4, 1, 0, 0, 4, 1, 0, 1})); PutDword(f, 10, 1u << 20); return f; }},
    };
}

class BmpCraftedFileTest : public ::testing::TestWithParam<CraftedFile> {};

// Goes through LoadImageA and a real file rather than calling the decoder, so the refusal is
// checked as a caller sees it: a null handle and a message on stderr.
TEST_P(BmpCraftedFileTest, GivesNull) {
    bmp_test::TempDir dir;
    const std::string path = dir.Write("crafted.bmp", GetParam().bytes());
    ::testing::internal::CaptureStderr();
    HANDLE image = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(image, nullptr);
    // The expectation above does not stop the test, so a bitmap returned by mistake is still
    // released.
    if (image) DeleteObject(image);
    EXPECT_NE(said.find(path), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Files, BmpCraftedFileTest, ::testing::ValuesIn(CraftedFiles()),
                         [](const ::testing::TestParamInfo<CraftedFile>& param) { return param.param.name; });

// Paths that lead nowhere readable, beyond a directory, a FIFO and a locked file.
class BmpOddPathTest : public ::testing::Test {
protected:
    // Keeps what the call wrote to stderr in said_, replacing the text of the previous call, so
    // checks on said_ must follow the Load they concern. The capture ends before returning,
    // because GoogleTest allows only one at a time.
    HANDLE Load(const std::string& path) {
        ::testing::internal::CaptureStderr();
        HANDLE image = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        said_ = ::testing::internal::GetCapturedStderr();
        return image;
    }
    bmp_test::TempDir dir_;
    std::string said_;
};

TEST_F(BmpOddPathTest, DeviceIsRefusedWithoutReadingIt) {
    EXPECT_EQ(Load("/dev/zero"), nullptr);  // reading it would never end
    EXPECT_NE(said_.find("device"), std::string::npos) << said_;
}

TEST_F(BmpOddPathTest, SocketIsRefused) {
    const std::string path = dir_.File("socket.bmp");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array. The strict comparison leaves room for the final zero, which
    // copy does not write and which the zeroed address supplies.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    // Binding is what creates the socket's entry in the directory; nobody needs to listen on it
    // for the path to exist.
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(Load(path), nullptr);
    EXPECT_NE(said_.find("socket"), std::string::npos) << said_;
    ::close(listener);
}

TEST_F(BmpOddPathTest, DanglingLinkAndPathThroughAFileAreRefused) {
    const std::string link = dir_.File("dangling.bmp");
    // The target is never created, so the link exists but opening it finds nothing.
    ASSERT_EQ(::symlink(dir_.File("nowhere.bmp").c_str(), link.c_str()), 0);
    EXPECT_EQ(Load(link), nullptr);
    const std::string file = dir_.Write("plain", {1, 2, 3});
    // Uses a regular file as if it were a directory, which the system refuses with the text
    // expected below.
    EXPECT_EQ(Load(file + "/inside.bmp"), nullptr);
    EXPECT_NE(said_.find("Not a directory"), std::string::npos) << said_;
}

TEST_F(BmpOddPathTest, EmptyNameIsRefused) {
    // Only the null result is checked here; the wording of the message is left open.
    EXPECT_EQ(Load(""), nullptr);
}

}  // namespace
