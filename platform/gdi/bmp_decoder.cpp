#include "gdi/bmp_decoder.h"

#include "gdi/bmp_run_length.h"

#include <SDL.h>

#include <bit>
#include <memory>

namespace plat::gdi {
namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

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

// 16- and 32-bit images are decoded here: SDL's reader refuses masks that
// match none of its named formats, and its 5-6-5 path turns white into
// (255, 254, 255). (Run-length images too, elsewhere: SDL accepts runs that
// leave their row or the image.)
PixelStorage DecodeDirectColor(const std::vector<uint8_t>& file, const BmpLayout& layout) {
    PixelStorage pixels(PixelFormat::Xrgb8888, layout.width, layout.height);
    if (!pixels.Valid()) return pixels;
    const PixelView view = pixels.View(nullptr);
    const Channel red(layout.redMask), green(layout.greenMask), blue(layout.blueMask);
    const int bytes = layout.bitCount / 8;
    const size_t stride = (static_cast<size_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
    for (int row = 0; row < layout.height; ++row) {
        const uint8_t* in = file.data() + layout.pixelOffset + stride * row;
        uint32_t* out = reinterpret_cast<uint32_t*>(view.Row(layout.topDown ? row : layout.height - 1 - row));
        for (int x = 0; x < layout.width; ++x, in += bytes) {
            uint32_t pixel = in[0] | (uint32_t(in[1]) << 8);
            if (bytes == 4) pixel |= (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
            out[x] = (red.Of(pixel) << 16) | (green.Of(pixel) << 8) | blue.Of(pixel);
        }
    }
    return pixels;
}

PixelStorage DecodeWithSdl(const std::vector<uint8_t>& file, const BmpLayout& layout, std::string* problem) {
    // The headers are checked, so SDL's reader sees only sizes it handles safely.
    SDL_RWops* stream = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    SurfacePtr decoded(stream ? SDL_LoadBMP_RW(stream, 1) : nullptr);
    if (!decoded) {
        *problem = SDL_GetError();
        return {};
    }
    if (decoded->w != layout.width || decoded->h != layout.height) {
        *problem = "the decoder gave a different size";
        return {};
    }

    // Convert straight into the bitmap's pixels: no third copy of a large image.
    PixelStorage pixels(PixelFormat::Xrgb8888, layout.width, layout.height);
    const PixelView view = pixels.View(nullptr);
    SurfacePtr target(view.bits ? SDL_CreateRGBSurfaceWithFormatFrom(view.bits, view.width, view.height, 32,
                                                                     static_cast<int>(view.pitch),
                                                                     SDL_PIXELFORMAT_RGB888)
                                : nullptr);
    if (!target || SDL_SetSurfaceBlendMode(decoded.get(), SDL_BLENDMODE_NONE) != 0 ||
        SDL_BlitSurface(decoded.get(), nullptr, target.get(), nullptr) != 0) {
        *problem = view.bits ? SDL_GetError() : "out of memory";
        return {};
    }
    // The unused byte stays zero, so black is exactly 0 (the colour key).
    for (int y = 0; y < view.height; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(view.Row(y));
        for (int x = 0; x < view.width; ++x) row[x] &= 0x00FFFFFFu;
    }
    return pixels;
}

}  // namespace

PixelStorage DecodeBmp(const std::vector<uint8_t>& file, std::string* problem) {
    BmpLayout layout;
    if (!CheckBmpHeaders(file.data(), file.size(), &layout, problem)) return {};
    if (layout.bitCount == 16 || layout.bitCount == 32) {
        PixelStorage pixels = DecodeDirectColor(file, layout);
        if (!pixels.Valid()) *problem = "out of memory";
        return pixels;
    }
    if (layout.compression == kBiRle8 || layout.compression == kBiRle4) {
        return DecodeRunLength(file, layout, problem);
    }
    return DecodeWithSdl(file, layout, problem);
}

}  // namespace plat::gdi
