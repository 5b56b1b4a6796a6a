#include "gdi/bmp_decoder.h"

#include "gdi/bmp_run_length.h"

#include <bit>

namespace plat::gdi {
namespace {

// One colour channel of a direct-colour pixel, widened to 8 bits by
// repeating its top bits, so that a full channel is 255 and an empty one 0.
class Channel {
public:
    explicit Channel(uint32_t mask) : mask_(mask), shift_(std::countr_zero(mask)), bits_(std::popcount(mask)) {}
    uint32_t Of(uint32_t pixel) const {
        const uint32_t value = (pixel & mask_) >> shift_;
        uint32_t wide = 0;
        for (int at = 8 - bits_; at > -bits_; at -= bits_) wide |= at >= 0 ? value << at : value >> -at;
        return wide;
    }

private:
    uint32_t mask_;
    int shift_;
    int bits_;
};

// Decoded pixels are 0x00RRGGBB: the unused byte stays zero, so black is
// exactly 0 (the colour key).
uint32_t Xrgb(uint8_t red, uint8_t green, uint8_t blue) { return (uint32_t(red) << 16) | (green << 8) | blue; }

std::vector<uint32_t> ReadPalette(const std::vector<uint8_t>& file, const BmpLayout& layout) {
    std::vector<uint32_t> palette(layout.colors);
    for (uint32_t i = 0; i < layout.colors; ++i) {
        const uint8_t* entry = file.data() + layout.paletteOffset + i * layout.paletteEntrySize;
        palette[i] = Xrgb(entry[2], entry[1], entry[0]);
    }
    return palette;
}

// Palette indices of 1, 4 or 8 bits, the leftmost pixel in the highest bits.
bool DecodeIndexedRow(const uint8_t* in, uint32_t* out, int width, int bits, const std::vector<uint32_t>& palette) {
    const unsigned mask = (1u << bits) - 1;
    for (int x = 0, at = 0; x < width; ++x, at += bits) {
        const unsigned index = (in[at / 8] >> (8 - bits - at % 8)) & mask;
        if (index >= palette.size()) return false;
        out[x] = palette[index];
    }
    return true;
}

// Blue, green and red bytes.
void DecodeTrueColorRow(const uint8_t* in, uint32_t* out, int width) {
    for (int x = 0; x < width; ++x, in += 3) out[x] = Xrgb(in[2], in[1], in[0]);
}

// 16- or 32-bit little-endian pixels, each channel under its mask. Ours
// rather than SDL's: its reader refuses masks that match none of its named
// formats, and its 5-6-5 path turns white into (255, 254, 255).
void DecodeMaskedRow(const uint8_t* in, uint32_t* out, const BmpLayout& layout) {
    const Channel red(layout.redMask), green(layout.greenMask), blue(layout.blueMask);
    const int bytes = layout.bitCount / 8;
    for (int x = 0; x < layout.width; ++x, in += bytes) {
        uint32_t pixel = in[0] | (uint32_t(in[1]) << 8);
        if (bytes == 4) pixel |= (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
        out[x] = (red.Of(pixel) << 16) | (green.Of(pixel) << 8) | blue.Of(pixel);
    }
}

// Rows padded to four bytes, bottom row first unless the image is top-down.
// The header check has made sure every row is in the file.
PixelStorage DecodeUncompressed(const std::vector<uint8_t>& file, const BmpLayout& layout,
                                const std::vector<uint32_t>& palette, std::string* problem) {
    PixelStorage pixels(PixelFormat::Xrgb8888, layout.width, layout.height);
    if (!pixels.Valid()) {
        *problem = "out of memory";
        return {};
    }
    const PixelView view = pixels.View(nullptr);
    const size_t stride = (static_cast<size_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
    for (int row = 0; row < layout.height; ++row) {
        const uint8_t* in = file.data() + layout.pixelOffset + stride * row;
        uint32_t* out = reinterpret_cast<uint32_t*>(view.Row(layout.topDown ? row : layout.height - 1 - row));
        if (layout.bitCount == 24) {
            DecodeTrueColorRow(in, out, layout.width);
        } else if (layout.bitCount > 8) {
            DecodeMaskedRow(in, out, layout);
        } else if (!DecodeIndexedRow(in, out, layout.width, layout.bitCount, palette)) {
            *problem = "a pixel lies outside the palette";
            return {};
        }
    }
    return pixels;
}

}  // namespace

PixelStorage DecodeBmp(const std::vector<uint8_t>& file, std::string* problem) {
    BmpLayout layout;
    if (!CheckBmpHeaders(file.data(), file.size(), &layout, problem)) return {};
    const std::vector<uint32_t> palette = ReadPalette(file, layout);
    if (layout.compression == kBiRle8 || layout.compression == kBiRle4) {
        return DecodeRunLength(file, layout, palette, problem);
    }
    return DecodeUncompressed(file, layout, palette, problem);
}

}  // namespace plat::gdi
