#include "host/sdl/surface_presenter.h"

#include "core/region.h"
#include "host/sdl/picture_scaling.h"

#include <cstring>
#include <vector>

namespace plat::host {
namespace {

class SurfacePresenter : public SdlPresenter {
public:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}

    bool Present(const PixelView& screen, const RECT& windowRect, const ScreenChanges& changes) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return false;
        // A new surface (the window changed size) starts with nothing on it.
        if (!SameRect(windowRect, drawnRect_) || surface != surface_ || surface->w != surfaceWidth_ ||
            surface->h != surfaceHeight_) {
            return Whole(screen, windowRect, surface);
        }
        RECT drawn{};
        if (!Scale(screen, surface, changes.Rows(), &drawn)) return false;
        if (RectEmpty(drawn)) return true;
        SDL_Rect area{drawn.left, drawn.top, drawn.right - drawn.left, drawn.bottom - drawn.top};
        return SDL_UpdateWindowSurfaceRects(window_, &area, 1) == 0;
    }

    bool Redraw(const PixelView& screen, const RECT& windowRect) override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        return surface && Whole(screen, windowRect, surface);
    }

private:
    // The picture on black, on the whole surface.
    bool Whole(const PixelView& screen, const RECT& windowRect, SDL_Surface* surface) {
        surface_ = surface;
        surfaceWidth_ = surface->w;
        surfaceHeight_ = surface->h;
        drawnRect_ = RECT{};
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        if (!RectEmpty(windowRect)) {
            windowRect_ = windowRect;
            std::vector<RowSpan> rows;
            const int width = windowRect.right - windowRect.left, height = windowRect.bottom - windowRect.top;
            rows.reserve(static_cast<size_t>(height));
            for (int y = 0; y < height; ++y) rows.push_back(RowSpan{y, 0, width});
            RECT drawn{};
            if (!Scale(screen, surface, rows, &drawn)) return false;
            drawnRect_ = windowRect;
        }
        return SDL_UpdateWindowSurface(window_) == 0;
    }

    // Fills each span of `rows` (window coordinates) from the screen, scaled
    // and placed, into the surface (cut to it). Straight into the surface
    // when it is XRGB, as X servers' usually is; through SDL's converter a
    // row at a time otherwise. `drawn` gets what was written.
    bool Scale(const PixelView& screen, SDL_Surface* surface, const std::vector<RowSpan>& rows, RECT* drawn) {
        const int width = windowRect_.right - windowRect_.left, height = windowRect_.bottom - windowRect_.top;
        const Placement at = PlacePicture(width, height, surface->w, surface->h);
        const bool direct =
            surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        uint8_t* base = static_cast<uint8_t*>(surface->pixels);
        const int bytes = surface->format->BytesPerPixel;
        const RECT bounds{0, 0, surface->w, surface->h};
        *drawn = RECT{};
        bool ok = true;
        for (const RowSpan& span : rows) {
            const RECT target = RectIntersect(RECT{at.x + span.left * at.scale, at.y + span.y * at.scale,
                                                   at.x + span.right * at.scale, at.y + (span.y + 1) * at.scale},
                                              bounds);
            if (RectEmpty(target)) continue;
            const int targetWidth = target.right - target.left;
            uint8_t* first = base + static_cast<ptrdiff_t>(target.top) * surface->pitch;
            if (!direct) row_.resize(static_cast<size_t>(targetWidth));
            uint32_t* row = direct ? reinterpret_cast<uint32_t*>(first) + target.left : row_.data();
            ScaleRow(XrgbRow(screen, windowRect_, span.y, &converted_), target.left - at.x, targetWidth, at.scale, row);
            if (!direct &&
                SDL_ConvertPixels(targetWidth, 1, SDL_PIXELFORMAT_RGB888, row, targetWidth * 4, surface->format->format,
                                  first + target.left * bytes, surface->pitch) != 0) {
                ok = false;
                break;
            }
            // The other surface rows of this picture row are copies of the first.
            for (int y = target.top + 1; y < target.bottom; ++y) {
                std::memcpy(base + static_cast<ptrdiff_t>(y) * surface->pitch + target.left * bytes,
                            first + target.left * bytes, static_cast<size_t>(targetWidth) * bytes);
            }
            *drawn = RectUnion(*drawn, target);
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        return ok;
    }

    SDL_Window* window_;
    RECT windowRect_{};  // of the picture being drawn
    RECT drawnRect_{};   // of the picture the surface holds whole; empty when none
    SDL_Surface* surface_ = nullptr;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    std::vector<uint32_t> converted_, row_;
};

}  // namespace

std::unique_ptr<SdlPresenter> CreateSurfacePresenter(SDL_Window* window) {
    return std::make_unique<SurfacePresenter>(window);
}

}  // namespace plat::host
