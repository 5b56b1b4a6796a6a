// What the bitmap reader must refuse: files cut short or crafted to reach too
// far, and paths that are not readable files. Each gives null at once, with
// one line on stderr naming the path, and never a crash, a read past the data,
// a huge allocation or a wait.
#include "bmp_test_files.h"
#include "gdi/bmp_decoder.h"
#include "support/bmp_variants.h"
#include "support/ordinary_user.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using bmp_test::BmpFields;
using Bytes = std::vector<uint8_t>;

// At 8 bits a row of 4 pixels is exactly 4 bytes, and at 16 bits it is 8, so rows of this width
// need no padding and the pixel arrays below can be filled without row arithmetic.
constexpr int kWidth = 4;
constexpr int kHeight = 2;

// The valid starting point for most rows of the table: each palette entry has the same colour and
// each pixel is index 1 of 8. BmpLoadImage at the end loads this very file, so a refusal elsewhere
// comes from the row's own change. Keep it valid, or those rows would pass for the wrong reason.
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

// Compression 3 says that the channel masks are given explicitly. The pixel value 0x5555 has no
// part in the outcome; the rows vary only the masks, and 4 pixels x 2 bytes x 2 rows gives the 16
// bytes the size calls for.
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

// Uses 2 x 2 instead of the shared size: 4 pixels of 4 bytes make the 16 bytes of pixel data, and
// 32-bit rows need no padding.
BmpFields ThirtyTwoBit() {
    BmpFields fields;
    fields.width = 2;
    fields.height = 2;
    fields.bitCount = 32;
    fields.pixels.assign(16, 0x40);
    return fields;
}

// The header size decides where the masks live: after a 40-byte header they follow as separate
// values, while 108 and 124 byte headers hold them as fields. The mask rules are tried in both
// places.
BmpFields Masked32(uint32_t headerSize, uint32_t r, uint32_t g, uint32_t b) {
    BmpFields fields = ThirtyTwoBit();
    fields.headerSize = headerSize;
    fields.compression = 3;
    fields.redMask = r;
    fields.greenMask = g;
    fields.blueMask = b;
    return fields;
}

// Keeps the 4 x 2 size of EightBit but takes the pixel stream byte for byte, so a row can hold
// broken codes. The count in the header and the palette itself both come from `colors`; with 2
// colours, a run of index 2 is the first one outside.
BmpFields RunLength(int bits, uint32_t colors, Bytes stream) {
    BmpFields fields = EightBit();
    fields.bitCount = static_cast<uint16_t>(bits);
    fields.compression = bits == 8 ? 1 : 2;
    fields.colorsUsed = colors;
    fields.palette.assign(colors, bmp_test::Rgb{1, 2, 3});
    fields.pixels = std::move(stream);
    return fields;
}
// Reading the streams: {n, c} is a run, {0, 0} ends a row, {0, 1} ends the picture, {0, 2, dx, dy}
// moves, and {0, n} from 3 up copies n literal pixels, padded to an even byte count. So {5, 1}
// overruns a row of 4, and {0, 2, 0, 5} climbs 5 rows in a picture of 2.
BmpFields Rle8(Bytes stream) { return RunLength(8, 8, std::move(stream)); }
// Here a run's second byte holds two indices used in turn, so {6, 0x12} means 1 2 1 2 1 2, two
// pixels too many for the row.
BmpFields Rle4(Bytes stream) { return RunLength(4, 8, std::move(stream)); }

// Writes the low byte first, as the file format stores its numbers: 20 at offset 10 becomes 14 00
// 00 00 in hex. There is no growth or bounds check, so the file must already hold at least `at` +
// 4 bytes.
void PutDword(Bytes& file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// How a row's path comes to be: most are files written with the row's bytes.
enum class Make { File, Unreadable, Missing, Directory, Fifo, Socket, Device, DanglingLink, ThroughAFile, EmptyName };

// One row of the table. The path is made from `make`, and the finished test looks for `says` as a
// substring of the report.
struct BadFile {
    std::string name;
    // Called by MakePath only for File and Unreadable. The other kinds made by OnDisk leave it
    // null, and calling a null std::function throws.
    std::function<Bytes()> bytes;
    Make make = Make::File;
    std::string says;  // in the line on stderr, beside the path
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of a dump of the object's bytes.
void PrintTo(const BadFile& file, std::ostream* out) { *out << file.name; }

// For contents that need not come from BmpFields at all, such as the file of no bytes; the
// builders below end here too.
BadFile Raw(std::string name, std::function<Bytes()> bytes) {
    return {std::move(name), std::move(bytes), Make::File, ""};
}

// The lambda holds its own copy of the fields, because it runs long after this call has returned.
// WriteBmp is therefore not run while the table is being built.
BadFile Written(std::string name, BmpFields fields) {
    return Raw(std::move(name), [fields] { return bmp_test::WriteBmp(fields); });
}

// Edits the fields before they are serialised, so WriteBmp sees the changed values. The edit runs
// at once, during the building of the table, and is a plain function pointer: a lambda passed here
// cannot capture anything.
BadFile Changed(std::string name, BmpFields fields, void (*edit)(BmpFields&)) {
    edit(fields);
    return Written(std::move(name), std::move(fields));
}

// Edits the finished bytes instead, for damage to be made after WriteBmp has laid the file out,
// such as a wrong magic or a pixel offset that depends on the final file size. A std::function is
// taken so that the patch may capture, as CutAt does with its size.
BadFile Patched(std::string name, BmpFields fields, std::function<void(Bytes&)> patch) {
    return Raw(std::move(name), [fields, patch] {
        Bytes file = bmp_test::WriteBmp(fields);
        patch(file);
        return file;
    });
}

// The minimum matters because resize would otherwise lengthen a file shorter than `size` with zero
// bytes, and a cut must never add data.
BadFile CutAt(std::string name, BmpFields fields, size_t size) {
    return Patched(std::move(name), std::move(fields),
                   [size](Bytes& file) { file.resize(std::min(size, file.size())); });
}

// For paths whose kind is the problem, so there are no contents. Use it only with kinds for which
// MakePath does not ask for bytes.
BadFile OnDisk(std::string name, Make make, std::string says) {
    return {std::move(name), nullptr, make, std::move(says)};
}

// Where a size or count has a limit, rows sit just past it: 257 colours at 8 bits, or a side of
// 16385. Others are chosen for their products: 46344 squared is 2147766336, just above the largest
// signed 32-bit value, and 65536 squared is 2^32, which is 0 in 32 bits. Arithmetic that wrapped
// would take such a picture for a tiny one.
std::vector<BadFile> BadFiles() {
    // The file header takes 14 bytes and the info header 40, so the palette starts at 54. The cuts
    // below count on WriteBmp placing the parts in this order without gaps.
    const size_t palette = 14 + 40;
    // Eight palette entries of 4 bytes end at 86, where the pixels begin. With 8 pixel bytes the
    // whole file is 94 long, so the cut named one byte short leaves 93.
    const size_t pixels = palette + 8 * 4;
    // The 12-byte header has 16-bit sizes and no fields for compression or colour count, and its
    // palette entries take 3 bytes instead of 4.
    BmpFields os2 = EightBit();
    os2.headerSize = 12;
    // A proper 5-5-5 layout, whose masks neither touch bit 15 nor share a bit. With a 40-byte
    // header the masks occupy bytes 54 to 65, so the cut 6 bytes in falls in the middle of the
    // green one.
    const BmpFields masks = Bitfields16(0x7C00, 0x03E0, 0x1F);
    return {
        // Not a readable regular file.
        OnDisk("Missing", Make::Missing, "No such file"),
        OnDisk("Directory", Make::Directory, "directory"),
        OnDisk("FifoWithoutBlocking", Make::Fifo, "FIFO"),  // a blocking open would hang
        {"Unreadable", [] { return bmp_test::WriteBmp(EightBit()); }, Make::Unreadable, "Permission denied"},
        OnDisk("DeviceWithoutReadingIt", Make::Device, "device"),  // reading /dev/zero would never end
        OnDisk("Socket", Make::Socket, "socket"),
        OnDisk("DanglingLink", Make::DanglingLink, "No such file"),
        OnDisk("PathThroughAFile", Make::ThroughAFile, "Not a directory"),
        OnDisk("EmptyName", Make::EmptyName, "No such file"),
        // Cut short.
        Raw("Empty", [] { return Bytes(); }),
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
        // Headers.
        Patched("BadMagic", EightBit(), [](Bytes& f) { f[1] = 'A'; }),
        Changed("UnknownHeaderSize", EightBit(), [](BmpFields& s) { s.headerSize = 64; }),
        Patched("HeaderSizeMinusOne", EightBit(), [](Bytes& f) { PutDword(f, 14, 0xFFFFFFFF); }),
        Changed("HeaderLargerThanFile", EightBit(),
                [](BmpFields& s) {
                    s.headerSize = 124;
                    s.palette.clear();
                    s.pixels.clear();
                }),
        Changed("TwoPlanes", EightBit(), [](BmpFields& s) { s.planes = 2; }),
        Changed("TwoBitPixels", EightBit(), [](BmpFields& s) { s.bitCount = 2; }),
        Changed("ZeroBitPixels", EightBit(), [](BmpFields& s) { s.bitCount = 0; }),
        Changed("Os2SixteenBit", os2,
                [](BmpFields& s) {
                    // Files with this short header come in 1, 4, 8 and 24 bits. The palette is
                    // dropped too, since 16-bit pixels are not indices.
                    s.bitCount = 16;
                    s.palette.clear();
                }),
        Changed("Rle8AtFourBits", Rle8({4, 1, 0, 1}), [](BmpFields& s) { s.bitCount = 4; }),
        Changed("Rle4AtEightBits", Rle4({4, 0x11, 0, 1}), [](BmpFields& s) { s.bitCount = 8; }),
        Changed("BitfieldsAtTwentyFourBits", masks, [](BmpFields& s) { s.bitCount = 24; }),
        Changed("TopDownRle8", Rle8({4, 1, 0, 0, 4, 1, 0, 1}), [](BmpFields& s) { s.height = -kHeight; }),
        Changed("JpegCompression", EightBit(), [](BmpFields& s) { s.compression = 4; }),
        Changed("PngCompression", EightBit(), [](BmpFields& s) { s.compression = 5; }),
        // Sizes that are zero, negative or beyond the bounds.
        Changed("ZeroWidth", EightBit(), [](BmpFields& s) { s.width = 0; }),
        Changed("ZeroHeight", EightBit(), [](BmpFields& s) { s.height = 0; }),
        Changed("Os2ZeroWidth", os2, [](BmpFields& s) { s.width = 0; }),
        Changed("Os2ZeroHeight", os2, [](BmpFields& s) { s.height = 0; }),
        Changed("NegativeWidth", EightBit(), [](BmpFields& s) { s.width = -kWidth; }),
        Changed("WidthMinusOne", EightBit(), [](BmpFields& s) { s.width = -1; }),
        Changed("WidthIntMin", EightBit(), [](BmpFields& s) { s.width = INT32_MIN; }),
        Changed("HeightIntMin", EightBit(), [](BmpFields& s) { s.height = INT32_MIN; }),
        Changed("WiderThanBound", EightBit(), [](BmpFields& s) { s.width = 16385; }),
        Changed("TallerThanBound", EightBit(), [](BmpFields& s) { s.height = -16385; }),
        Changed("MorePixelBytesThanBound", EightBit(), [](BmpFields& s) { s.width = s.height = 16384; }),
        Changed("HugeOs2TwentyFourBit", os2,
                [](BmpFields& s) {
                    s.bitCount = 24;
                    // The largest value a 16-bit size field holds. A row is 196605 bytes, padded
                    // to 196608, and 65535 of them come to about 12.9 billion bytes, which must be
                    // refused before anything of that size is allocated.
                    s.width = s.height = 65535;
                    s.palette.clear();
                }),
        Changed("HugeRle8", Rle8({2, 1, 0, 1}), [](BmpFields& s) { s.width = s.height = 60000; }),
        // Dimensions whose products wrap in 32 bits.
        Changed("OverflowingSize46344Squared", EightBit(), [](BmpFields& s) { s.width = s.height = 46344; }),
        Changed("WidthIntMax", ThirtyTwoBit(),
                [](BmpFields& s) {
                    // Four bytes a pixel give 8589934588, whose low 32 bits are 0xFFFFFFFC, or -4
                    // when read as signed.
                    s.width = INT32_MAX;
                    s.height = 1;
                }),
        Changed("RowBytesWrapAt32Bits", ThirtyTwoBit(),
                [](BmpFields& s) {
                    // 0x40000000 x 4 is exactly 2^32, so a row size kept in 32 bits would come out
                    // as 0 and every later length check would pass.
                    s.width = 0x40000000;
                    s.height = 1;
                }),
        Changed("PixelCountWrapsToZero", EightBit(), [](BmpFields& s) { s.width = s.height = 65536; }),
        Changed("PixelBytesWrapToZero", ThirtyTwoBit(), [](BmpFields& s) { s.width = s.height = 32768; }),
        Changed("TopDownPixelBytesWrap", ThirtyTwoBit(),
                [](BmpFields& s) {
                    // A row is 131072 bytes and 32768 rows make 2^32, again 0 in 32 bits. The
                    // negative height marks rows stored top first, so the check has to hold on
                    // that path as well.
                    s.width = 32768;
                    s.height = -32768;
                }),
        Changed("Rle8PixelCountWraps", RunLength(8, 4, {0, 1}), [](BmpFields& s) { s.width = s.height = 65536; }),
        // Palettes, and pixels beyond them.
        Changed("PaletteOf257At8Bits", EightBit(), [](BmpFields& s) { s.colorsUsed = 257; }),
        Changed("PaletteOf17At4Bits", EightBit(),
                [](BmpFields& s) {
                    s.bitCount = 4;
                    // Four bits can name 16 colours, so this is one too many.
                    s.colorsUsed = 17;
                }),
        Changed("PaletteOf3At1Bit", EightBit(),
                [](BmpFields& s) {
                    s.bitCount = 1;
                    // One bit can name two colours, so again the count is one over.
                    s.colorsUsed = 3;
                }),
        Changed("ColoursUsedMinusOne", EightBit(), [](BmpFields& s) { s.colorsUsed = 0xFFFFFFFF; }),
        Changed("PaletteBeyondFile", EightBit(), [](BmpFields& s) { s.colorsUsed = 200; }),
        Changed("PixelOutsidePalette", EightBit(), [](BmpFields& s) { s.pixels[3] = 9; }),
        Changed("OneBitPixelOutsideOneColour", EightBit(),
                [](BmpFields& s) {
                    s.bitCount = 1;
                    s.colorsUsed = 1;
                    // With a single entry, 0 is the only index allowed, yet a 1-bit pixel can
                    // still say 1.
                    s.palette.resize(1);
                    // Each row is padded to 4 bytes. The four pixels are the top bits of the first
                    // byte, all set, so each of them asks for the absent entry 1.
                    s.pixels = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0};
                }),
        Changed("FourBitPixelOutsidePalette", EightBit(),
                [](BmpFields& s) {
                    s.bitCount = 4;
                    s.colorsUsed = 4;
                    s.palette.resize(4);
                    // Two pixels share a byte, high half first: 0x1F is index 1, which exists,
                    // then index 15, which does not with 4 colours. The remaining indices are 0
                    // and 1, so that one pixel is the sole cause.
                    s.pixels = {0x1F, 0, 0, 0, 0x11, 0x11, 0, 0};
                }),
        Written("Rle8IndexOutsidePalette", RunLength(8, 2, {4, 2, 0, 0, 4, 1, 0, 1})),
        Written("Rle4IndexOutsidePalette", RunLength(4, 2, {4, 0x13, 0, 0, 4, 0x11, 0, 1})),
        Written("Rle8AbsoluteIndexOutsidePalette", RunLength(8, 2, {0, 3, 1, 1, 7, 0, 0, 1})),
        // Runs past the row or the image, and streams cut short.
        Written("Rle8RunPastRow", Rle8({kWidth + 1, 1, 0, 0, 4, 1, 0, 1})),
        Written("Rle8RunOfTheMostPastRow", Rle8({255, 1, 0, 1})),
        Written("Rle8AbsolutePastRow", Rle8({0, 6, 1, 1, 1, 1, 1, 1, 0, 1})),
        Written("Rle8RowsPastImage", Rle8({4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 1})),
        Written("Rle8RunBelowTheLastRow", Rle8({4, 1, 0, 0, 4, 1, 0, 0, 1, 1})),
        Written("Rle8DeltaPastImage", Rle8({0, 2, 0, 5, 2, 1, 0, 1})),
        Written("Rle8DeltaPastRow", Rle8({0, 2, 9, 0, 2, 1, 0, 1})),
        Written("Rle8DeltaToTheEndThenARun", Rle8({0, 2, 4, 2, 1, 1, 0, 1})),
        Written("Rle4RunPastRow", Rle4({kWidth + 2, 0x12, 0, 0, 4, 0x11, 0, 1})),
        Written("Rle4AbsolutePastRow", Rle4({0, 6, 0x11, 0x11, 0x11, 0, 0, 1})),
        Written("Rle4RowsPastImage", Rle4({4, 0x11, 0, 0, 4, 0x11, 0, 0, 4, 0x11, 0, 1})),
        Written("Rle4DeltaPastImage", Rle4({0, 2, 0, 3, 2, 0x11, 0, 1})),
        Written("Rle8EndsWithoutRows", Rle8({4, 1})),
        Written("Rle8CutInAbsoluteRun", Rle8({0, 4, 1})),
        Written("Rle8CutInDelta", Rle8({4, 1, 0, 2, 1})),
        // Bit-field masks.
        Written("MaskZero", Bitfields16(0x7C00, 0, 0x1F)),
        Written("AllMasksZero", Masked32(40, 0, 0, 0)),
        Written("RedMaskZero32", Masked32(40, 0, 0xFF00, 0xFF)),
        Written("BlueMaskZeroInV5Header", Masked32(124, 0xFF0000, 0xFF00, 0)),
        Written("MasksOverlap", Bitfields16(0x7C00, 0x07E0, 0x1F)),
        Written("MasksOverlap32", Masked32(40, 0xFFFF0000, 0x00FFFF00, 0xFF)),
        Written("SameMaskTwice", Masked32(40, 0xFF, 0xFF, 0xFF0000)),
        Written("MasksOverlapInV4Header", Masked32(108, 0xFF0000, 0xFF00, 0xFF00)),
        Changed("AlphaMaskOverlapsV5", masks,
                [](BmpFields& s) {
                    s.headerSize = 124;
                    // Bit 15 is free in the 5-5-5 layout, but bit 0 already belongs to the blue
                    // mask 0x1F. The header was enlarged to 124 bytes because the 40-byte one has
                    // no alpha mask field.
                    s.alphaMask = 0x8001;
                }),
        Written("MaskNotContiguous", Bitfields16(0x7C00, 0x0360, 0x1F)),
        Written("MaskOutside16Bits", Bitfields16(0x7C0000, 0x03E0, 0x1F)),
        // Where the pixels are said to be.
        Patched("PixelOffsetInsideHeader", EightBit(), [](Bytes& f) { PutDword(f, 10, 20); }),
        Patched("PixelOffsetMinusOne", EightBit(), [](Bytes& f) { PutDword(f, 10, 0xFFFFFFFF); }),
        Patched("PixelOffsetAtFileEnd", EightBit(), [](Bytes& f) { PutDword(f, 10, static_cast<uint32_t>(f.size())); }),
        Patched("PixelOffsetLeavesRowsShort", EightBit(),
                [](Bytes& f) { PutDword(f, 10, static_cast<uint32_t>(f.size() - 4)); }),
        Changed("PixelOffsetBeyondFile", EightBit(),
                [](BmpFields& s) {
                    s.pixelOffset = 5000;
                    // With no pixel bytes written, there is nothing to read at offset 5000.
                    s.pixels.clear();
                }),
        Patched("Rle8PixelOffsetBeyondFile", Rle8({4, 1, 0, 0, 4, 1, 0, 1}),
                [](Bytes& f) { PutDword(f, 10, 1u << 20); }),
    };
}

// GoogleTest builds a new fixture for each row, so no path made for one row can be found by
// another.
class BmpBadFileTest : public ::testing::TestWithParam<BadFile> {
protected:
    // Makes the row's path in a fresh directory.
    void MakePath(const BadFile& row, std::string* path) {
        // The ASSERT macros below return from the function they stand in, which must be void; this
        // is why the path goes out through a pointer and the caller checks for fatal failures
        // itself.
        switch (row.make) {
            case Make::File:
                *path = dir_.Write("bad.bmp", row.bytes());
                break;
            case Make::Unreadable:
                *path = dir_.Write("locked.bmp", row.bytes());
                // The mode is removed only after the contents are written. The file is a valid
                // picture, so permission is the sole reason left to refuse it.
                ASSERT_EQ(chmod(path->c_str(), 0), 0);
                break;
            case Make::Missing:
                *path = dir_.File("absent.bmp");
                break;
            case Make::Directory:
                *path = dir_.Path();
                break;
            case Make::Fifo:
                *path = dir_.File("pipe.bmp");
                // Opening a pipe for reading normally waits until a writer appears, and none ever
                // does here. The owner keeps read permission, so the refusal has to come from the
                // kind of file.
                ASSERT_EQ(mkfifo(path->c_str(), 0600), 0);
                break;
            case Make::Socket: {
                // The socket stays in the file system once its listener is closed.
                *path = dir_.File("socket.bmp");
                const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
                ASSERT_GE(listener, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                // sun_path is a small fixed array. The strict comparison leaves room for a
                // terminating zero, which copy does not write but the zero-initialised address
                // supplies.
                ASSERT_LT(path->size(), sizeof address.sun_path);
                path->copy(address.sun_path, path->size());
                // Binding is what creates the entry in the file system. The result is kept rather
                // than asserted on the spot, since a failed assertion would return before the
                // descriptor was closed.
                const int bound = ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
                ::close(listener);
                ASSERT_EQ(bound, 0);
                break;
            }
            case Make::Device:
                *path = "/dev/zero";
                break;
            case Make::DanglingLink:
                *path = dir_.File("dangling.bmp");
                // Creating a link does not require its target to exist. Opening the link follows
                // it, so the error is that of the absent target.
                ASSERT_EQ(::symlink(dir_.File("nowhere.bmp").c_str(), path->c_str()), 0);
                break;
            case Make::ThroughAFile:
                *path = dir_.Write("plain", {1, 2, 3}) + "/inside.bmp";
                // A regular file stands where a directory is needed, which gives a different error
                // from a name that is merely absent.
                break;
            case Make::EmptyName:
                path->clear();
                break;
        }
    }
    // A member and not a local of MakePath, because the directory is still needed when the test
    // body loads the file.
    bmp_test::TempDir dir_;
};

TEST_P(BmpBadFileTest, GivesNullAndSaysSoInOneLine) {
    const BadFile& row = GetParam();
    std::string path;
    // A failed assertion inside MakePath leaves only MakePath. This one stops the test as well, so
    // that a path that was never set up is not taken for a refused file.
    ASSERT_NO_FATAL_FAILURE(MakePath(row, &path));
    const auto load = [&] {
        ::testing::internal::CaptureStderr();
        HANDLE image = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        // Ends the capture begun just before the load, so the text holds what the load wrote and
        // nothing from the checks that follow.
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(image, nullptr);
        // Reached only when the expectation above has failed; it keeps a wrongly accepted picture
        // from leaking into later tests.
        if (image) DeleteObject(image);
        EXPECT_NE(said.find('"' + path + '"'), std::string::npos) << said;
        EXPECT_NE(said.find(row.says), std::string::npos) << said;
        // Counting newlines catches both a second report for the same failure and a report that
        // does not end its line.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    };
    // File modes bind a player; root they do not.
    if (row.make == Make::Unreadable)
        test_support::AsOrdinaryUser({dir_.Path()}, load);
    else
        load();
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, BmpBadFileTest, ::testing::ValuesIn(BadFiles()),
                         [](const ::testing::TestParamInfo<BadFile>& param) { return param.param.name; });

// Every header boundary and every byte between: no proper prefix of a valid
// file is a picture.
TEST(BmpCutShort, NoPrefixOfAnyVariantDecodes) {
    for (const auto& [name, fields] : bmp_variants::ValidFiles()) {
        const Bytes whole = bmp_test::WriteBmp(fields);
        std::string problem;
        // The whole file must decode first, otherwise the refusals below would prove nothing about
        // cutting. A variant that fails here ends the entire test.
        ASSERT_TRUE(plat::gdi::DecodeBmp(whole, &problem).Valid()) << name << ": " << problem;
        for (size_t size = 0; size < whole.size(); ++size) {
            // A new vector of just these bytes, starting from none at all, so the decoder is not
            // handed a buffer in which the rest of the picture still lies.
            const Bytes cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(size));
            // The string is shared by all rounds. Without clearing it, the message of the previous
            // cut would satisfy the check that this one gave a reason.
            problem.clear();
            EXPECT_FALSE(plat::gdi::DecodeBmp(cut, &problem).Valid()) << name << " cut to " << size;
            EXPECT_FALSE(problem.empty()) << name << " cut to " << size;
        }
    }
}

TEST(BmpLoadImage, OnlyBitmapFilesAtTheirOwnSizeAreOffered) {
    bmp_test::TempDir dir;
    // A valid file, so each null below is owed to the one argument that differs: no name, another
    // image type, no load-from-file flag, or 8 x 8 asked of a 4 x 2 picture.
    const std::string path = dir.Write("good.bmp", bmp_test::WriteBmp(EightBit()));
    const char* file = path.c_str();
    EXPECT_EQ(LoadImageA(nullptr, nullptr, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, file, IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, file, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, file, IMAGE_BITMAP, 8, 8, LR_LOADFROMFILE), nullptr);
    // The accepted call comes last and uses the same file, which shows that the refusals above
    // were not caused by its contents.
    HANDLE image = LoadImageA(nullptr, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    EXPECT_NE(image, nullptr);
    EXPECT_TRUE(DeleteObject(image));
}

}  // namespace
