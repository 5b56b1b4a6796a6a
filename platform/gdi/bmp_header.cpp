/*
 * Turns the headers of a bitmap file into a BmpLayout that the decoders follow to find palette and
 * pixels. The work goes from the signature and header size through dimensions, bit count and
 * compression to masks, palette and pixel data. Later steps lean on earlier ones: the header must
 * fit the file before its fields are read, and the size bounds must hold before the dimensions are
 * narrowed to int. The first check that fails stores its reason in `problem` and ends the work.
 */
#include "gdi/bmp_header.h"

#include "core/pixels.h"

#include <bit>
#include <cstdlib>
#include <initializer_list>

namespace plat::gdi {
namespace {

constexpr size_t kFileHeaderSize = 14;

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Assembled byte by byte, so neither the alignment of `p` nor the host's byte order matters; the
// casts keep the top byte from being shifted into a sign bit.
uint32_t Dword(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool KnownHeaderSize(uint32_t size) {
    for (uint32_t known : {12u, 40u, 52u, 56u, 108u, 124u}) {
        if (size == known) return true;
    }
    return false;
}

// Returns false so that a check can store its reason and leave in one statement.
bool Fail(std::string* problem, std::string what) {
    *problem = std::move(what);
    return false;
}

// Masks must be set (alpha may be absent), contiguous, within the pixel and
// apart from each other.
bool CheckMasks(const BmpLayout& layout, uint32_t alphaMask, std::string* problem) {
    const uint32_t pixelBits = layout.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    struct Channel {
        uint32_t mask;
        bool optional;
    };
    uint32_t seen = 0;
    for (Channel channel : {Channel{layout.redMask, false}, Channel{layout.greenMask, false},
                            Channel{layout.blueMask, false}, Channel{alphaMask, true}}) {
        const uint32_t mask = channel.mask;
        if (mask == 0) {
            if (channel.optional) continue;
            return Fail(problem, "a colour mask is zero");
        }
        const uint32_t shifted = mask >> std::countr_zero(mask);
        // A contiguous mask, moved down to bit 0, is all ones, and adding 1 clears them: 0x03E0
        // becomes 0x1F, and 0x1F & 0x20 is 0. A mask with a gap, such as 0x5, leaves 0x5 & 0x6 =
        // 4. The decoder's channels need this, since they take the bit count as the width.
        if ((shifted & (shifted + 1)) != 0) return Fail(problem, "a colour mask is not contiguous");
        if ((mask & ~pixelBits) != 0) return Fail(problem, "a colour mask lies outside the pixel");
        if ((seen & mask) != 0) return Fail(problem, "colour masks overlap");
        seen |= mask;
    }
    return true;
}

}  // namespace

size_t MaxBmpFileBytes() { return kMaxPixelBytes + (size_t(1) << 20); }

bool CheckBmpHeaders(const uint8_t* data, size_t size, BmpLayout* layout, std::string* problem) {
    // The 4 bytes beyond the file header hold the info header's own size, which is read before
    // anything else in it.
    if (size < kFileHeaderSize + 4) return Fail(problem, "the file is too short for a bitmap header");
    if (data[0] != 'B' || data[1] != 'M') return Fail(problem, "the file does not start with \"BM\"");
    // Filled in locally and copied out at the very end, so a refused file leaves the caller's
    // `layout` as it was.
    BmpLayout l;
    l.pixelOffset = Dword(data + 10);
    l.headerSize = Dword(data + 14);
    if (!KnownHeaderSize(l.headerSize)) {
        return Fail(problem, "unknown bitmap header size " + std::to_string(l.headerSize));
    }
    if (kFileHeaderSize + l.headerSize > size) return Fail(problem, "the bitmap header is cut short");
    const uint8_t* info = data + kFileHeaderSize;

    int64_t width, height;
    int planes;
    uint32_t colorsUsed = 0;
    // The 12-byte header stores unsigned 16-bit dimensions and has no compression or colour count,
    // so those keep their defaults: uncompressed, with a full palette.
    if (l.headerSize == 12) {
        width = Word(info + 4);
        height = Word(info + 6);
        planes = Word(info + 8);
        l.bitCount = Word(info + 10);
    } else {
        width = static_cast<int32_t>(Dword(info + 4));
        height = static_cast<int32_t>(Dword(info + 8));
        planes = Word(info + 12);
        l.bitCount = Word(info + 14);
        l.compression = Dword(info + 16);
        colorsUsed = Dword(info + 32);
    }
    if (planes != 1) return Fail(problem, "the plane count is not 1");
    if (width < 1 || height == 0) return Fail(problem, "the image is empty or has a negative width");
    l.topDown = height < 0;
    height = std::abs(height);  // int64: INT32_MIN stays positive and is refused below
    // Counted at 4 bytes a pixel whatever the file's bit count, because decoded pixels are 32-bit.
    if (width > kMaxSide || height > kMaxSide || uint64_t(width) * uint64_t(height) * 4 > kMaxPixelBytes) {
        return Fail(problem, "the image is larger than " + std::to_string(kMaxSide) + " pixels a side or " +
                                 std::to_string(kMaxPixelBytes >> 20) + " MiB of pixels");
    }
    l.width = static_cast<int>(width);
    l.height = static_cast<int>(height);

    const bool core = l.headerSize == 12;
    switch (l.bitCount) {
        case 1:
        case 4:
        case 8:
        case 24:
            break;
        case 16:
        case 32:
            if (core) return Fail(problem, "the OS/2 header has no " + std::to_string(l.bitCount) + "-bit format");
            break;
        default:
            return Fail(problem, "unsupported bit count " + std::to_string(l.bitCount));
    }
    switch (l.compression) {
        case kBiRgb:
            break;
        case kBiRle8:
        case kBiRle4:
            if (l.bitCount != (l.compression == kBiRle8 ? 8 : 4)) {
                return Fail(problem, "run-length compression does not match the bit count");
            }
            if (l.topDown) return Fail(problem, "a run-length image cannot be top-down");
            break;
        case kBiBitfields:
            if (l.bitCount != 16 && l.bitCount != 32) return Fail(problem, "bit-field masks need 16 or 32 bits");
            break;
        default:
            return Fail(problem, "unsupported compression " + std::to_string(l.compression));
    }

    // After the header: the masks of a 40-byte header, then the palette.
    size_t tableStart = kFileHeaderSize + l.headerSize;
    if (l.compression == kBiBitfields) {
        // The masks start 40 bytes into the info header in both cases: right behind a 40-byte
        // header, or as fields inside a longer one. Only the first case pushes the palette back by
        // 12 bytes.
        const uint8_t* masks = info + 40;
        if (l.headerSize == 40) {
            if (tableStart + 12 > size) return Fail(problem, "the colour masks are cut short");
            tableStart += 12;
        }
        l.redMask = Dword(masks);
        l.greenMask = Dword(masks + 4);
        l.blueMask = Dword(masks + 8);
        const uint32_t alphaMask = l.headerSize >= 56 ? Dword(masks + 12) : 0;
        if (!CheckMasks(l, alphaMask, problem)) return false;
    }
    if (l.compression == kBiRgb && l.bitCount == 16) {
        l.redMask = 0x7C00;
        l.greenMask = 0x03E0;
        l.blueMask = 0x001F;
    } else if (l.compression == kBiRgb && l.bitCount == 32) {
        l.redMask = 0xFF0000;
        l.greenMask = 0x00FF00;
        l.blueMask = 0x0000FF;
    }
    if (l.bitCount <= 8) {
        const uint32_t most = 1u << l.bitCount;
        if (colorsUsed > most) {
            return Fail(problem, "a palette of " + std::to_string(colorsUsed) + " colours for " +
                                     std::to_string(l.bitCount) + "-bit pixels");
        }
        // Zero means a full palette, so 16 entries for 4-bit pixels. A shorter palette is allowed,
        // which is why the decoders still compare each index with its size.
        l.colors = colorsUsed ? colorsUsed : most;
        l.paletteOffset = tableStart;
        l.paletteEntrySize = core ? 3 : 4;
        if (tableStart + l.colors * l.paletteEntrySize > size) return Fail(problem, "the palette is cut short");
    }

    if (l.pixelOffset < kFileHeaderSize + l.headerSize || l.pixelOffset >= size) {
        return Fail(problem, "the pixel data offset lies outside the file");
    }
    // Run-length data has no length that follows from the dimensions; its decoder checks the
    // bounds as it walks the stream.
    if (l.compression == kBiRgb || l.compression == kBiBitfields) {
        // Rows are rounded up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, (240 + 31)
        // / 32 = 8 units, so 32 bytes. The decoder uses the same formula, and the two must stay in
        // step.
        const uint64_t stride = (uint64_t(l.width) * l.bitCount + 31) / 32 * 4;
        if (l.pixelOffset + stride * uint64_t(l.height) > size) return Fail(problem, "the pixel data is cut short");
    }
    *layout = l;
    return true;
}

}  // namespace plat::gdi
