#include "host/sdl/sdl_presenter.h"

#include "core/region.h"

#include <vector>

namespace plat::host {
namespace {

// Converts `rect` (window coordinates) of the window's pixels to scaled XRGB rows.
void ScaleToXrgb(const PixelView& screen, const RECT& windowRect, const RECT& rect, int scale,
                 std::vector<uint32_t>* out) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    const int outWidth = width * scale;
    out->resize(static_cast<size_t>(outWidth) * height * scale);
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        const int sy = windowRect.top + rect.top + y, sx = windowRect.left + rect.left;
        if (screen.format == PixelFormat::Xrgb8888) {
            const uint32_t* src = reinterpret_cast<const uint32_t*>(screen.Row(sy)) + sx;
            row.assign(src, src + width);
        } else {
            for (int x = 0; x < width; ++x) {
                COLORREF c = DecodePixel(screen, ReadPixel(screen, sx + x, sy));
                row[x] = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
            }
        }
        uint32_t* first = out->data() + static_cast<size_t>(y) * scale * outWidth;
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < scale; ++k) first[x * scale + k] = row[x];
        }
        for (int k = 1; k < scale; ++k) std::copy(first, first + outWidth, first + k * outWidth);
    }
}

// The part of `changed` inside the window, in window coordinates; empty if none.
RECT WindowPart(const RECT& windowRect, const RECT& changed) {
    RECT part = RectIntersect(changed, windowRect);
    return RectOffset(part, -windowRect.left, -windowRect.top);
}

class SurfacePresenter : public SdlPresenter {
public:
    SurfacePresenter(SDL_Window* window, int scale) : window_(window), scale_(scale) {}

    bool Present(const PixelView& screen, const RECT& windowRect, const RECT& changed) override {
        RECT part = WindowPart(windowRect, changed);
        if (RectEmpty(part)) return true;
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return false;
        RECT scaled{part.left * scale_, part.top * scale_, part.right * scale_, part.bottom * scale_};
        scaled = RectIntersect(scaled, RECT{0, 0, surface->w, surface->h});
        if (RectEmpty(scaled)) return true;
        uint8_t* target = static_cast<uint8_t*>(surface->pixels) + scaled.top * surface->pitch +
                          scaled.left * surface->format->BytesPerPixel;
        const void* source;
        int sourcePitch;
        if (scale_ == 1 && screen.format == PixelFormat::Xrgb8888) {
            // Unscaled direct colour goes straight from the screen: one copy per frame.
            source = screen.Row(windowRect.top + part.top) + (windowRect.left + part.left) * 4;
            sourcePitch = static_cast<int>(screen.pitch);
        } else {
            ScaleToXrgb(screen, windowRect, part, scale_, &pixels_);
            source = pixels_.data();
            sourcePitch = (part.right - part.left) * scale_ * 4;
        }
        if (SDL_ConvertPixels(scaled.right - scaled.left, scaled.bottom - scaled.top, SDL_PIXELFORMAT_RGB888,
                              source, sourcePitch, surface->format->format, target, surface->pitch) != 0) {
            return false;
        }
        SDL_Rect area{scaled.left, scaled.top, scaled.right - scaled.left, scaled.bottom - scaled.top};
        return SDL_UpdateWindowSurfaceRects(window_, &area, 1) == 0;
    }

    void Refresh() override { SDL_UpdateWindowSurface(window_); }

private:
    SDL_Window* window_;
    int scale_;
    std::vector<uint32_t> pixels_;
};

class RendererPresenter : public SdlPresenter {
public:
    RendererPresenter(SDL_Window* window, int scale) : scale_(scale) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        renderer_ = SDL_CreateRenderer(window, -1, 0);
    }
    ~RendererPresenter() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
    }

    bool Present(const PixelView& screen, const RECT& windowRect, const RECT& changed) override {
        if (!renderer_) return false;
        const int width = windowRect.right - windowRect.left, height = windowRect.bottom - windowRect.top;
        if (!texture_ || width != textureWidth_ || height != textureHeight_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                         width, height);
            textureWidth_ = width;
            textureHeight_ = height;
        }
        if (!texture_) return false;
        RECT part = WindowPart(windowRect, changed);
        if (RectEmpty(part)) return true;
        ScaleToXrgb(screen, windowRect, part, 1, &pixels_);
        SDL_Rect area{part.left, part.top, part.right - part.left, part.bottom - part.top};
        SDL_UpdateTexture(texture_, &area, pixels_.data(), area.w * 4);
        Refresh();
        return true;
    }

    void Refresh() override {
        if (!renderer_ || !texture_) return;
        SDL_Rect target{0, 0, textureWidth_ * scale_, textureHeight_ * scale_};
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
        SDL_RenderPresent(renderer_);
    }

private:
    int scale_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace

std::unique_ptr<SdlPresenter> CreateSurfacePresenter(SDL_Window* window, int scale) {
    return std::make_unique<SurfacePresenter>(window, scale);
}

std::unique_ptr<SdlPresenter> CreateRendererPresenter(SDL_Window* window, int scale) {
    return std::make_unique<RendererPresenter>(window, scale);
}

}  // namespace plat::host
