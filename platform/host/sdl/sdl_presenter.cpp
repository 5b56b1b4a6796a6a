#include "host/sdl/sdl_presenter.h"

#include "core/region.h"
#include "host/sdl/x_shared_screen.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace plat::host {
namespace {

// Every row of `part`, whole.
std::vector<RowSpan> RowsOf(const RECT& part) {
    std::vector<RowSpan> rows;
    for (int y = part.top; y < part.bottom; ++y) rows.push_back(RowSpan{y, part.left, part.right});
    return rows;
}

// Every row of the window that lies on the screen, whole: what a picture
// taken anew (the window moved or changed size) takes.
std::vector<RowSpan> WholeWindow(const PixelView& screen, const RECT& windowRect) {
    return RowsOf(RectOffset(RectIntersect(windowRect, screen.Bounds()), -windowRect.left, -windowRect.top));
}

bool EqualRects(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Screen pixel as XRGB.
uint32_t XrgbAt(const PixelView& screen, int x, int y) {
    const COLORREF c = DecodePixel(screen, ReadPixel(screen, x, y));
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// The window's picture, unscaled, as XRGB: what a full redraw draws from.
class Picture {
public:
    // Copies `rows` (window coordinates) from the screen, after making the
    // picture the window's size.
    void Take(const PixelView& screen, const RECT& windowRect, const std::vector<RowSpan>& rows) {
        const int width = windowRect.right - windowRect.left, height = windowRect.bottom - windowRect.top;
        if (width != width_ || height != height_) {
            width_ = width;
            height_ = height;
            pixels_.assign(static_cast<size_t>(width) * height, 0);
        }
        for (const RowSpan& span : rows) {
            const int sy = windowRect.top + span.y, sx = windowRect.left + span.left;
            uint32_t* row = Row(span.y) + span.left;
            if (screen.format == PixelFormat::Xrgb8888) {
                const uint32_t* src = reinterpret_cast<const uint32_t*>(screen.Row(sy)) + sx;
                std::copy(src, src + (span.right - span.left), row);
            } else {
                for (int x = 0; x < span.right - span.left; ++x) row[x] = XrgbAt(screen, sx + x, sy);
            }
        }
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }
    uint32_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const uint32_t* Data() const { return pixels_.data(); }

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

// Whole source pixels each repeated a fixed number of times: with the count
// known, the compiler writes each group in one or two stores.
template <int kScale>
void RepeatPixels(const uint32_t* source, int count, uint32_t* out) {
    for (int i = 0; i < count; ++i, out += kScale) {
        const uint32_t pixel = source[i];
        for (int k = 0; k < kScale; ++k) out[k] = pixel;
    }
}

// `width` pixels of a row scaled by `scale`, from `first` (scaled
// coordinates) on: each source pixel repeated, without a division per pixel.
void ScaleRow(const uint32_t* from, int first, int width, int scale, uint32_t* out) {
    if (scale == 1) {
        std::copy(from + first, from + first + width, out);
        return;
    }
    const uint32_t* source = from + first / scale;
    uint32_t* const end = out + width;
    // What is left of the first source pixel, then whole ones, then the start of the last.
    if (const int done = first % scale) {
        const ptrdiff_t n = std::min<ptrdiff_t>(scale - done, end - out);
        std::fill(out, out + n, *source++);
        out += n;
    }
    const int whole = static_cast<int>((end - out) / scale);
    switch (scale) {
        case 2: RepeatPixels<2>(source, whole, out); break;
        case 3: RepeatPixels<3>(source, whole, out); break;
        case 4: RepeatPixels<4>(source, whole, out); break;
        default:
            for (int i = 0; i < whole; ++i) std::fill(out + i * scale, out + (i + 1) * scale, source[i]);
    }
    out += static_cast<ptrdiff_t>(whole) * scale;
    source += whole;
    if (out < end) std::fill(out, end, *source);
}

// Converts row `y` of the window at `windowRect` to XRGB in `row` (window
// width), black off the screen; returns the row, which for XRGB screens is
// the screen's own where the window's row lies on it whole.
const uint32_t* ScreenRow(const PixelView& screen, const RECT& windowRect, int y, std::vector<uint32_t>* row) {
    const int sy = windowRect.top + y, width = windowRect.right - windowRect.left;
    const bool onScreen = sy >= 0 && sy < screen.height;
    if (onScreen && screen.format == PixelFormat::Xrgb8888 && windowRect.left >= 0 &&
        windowRect.right <= screen.width) {
        return reinterpret_cast<const uint32_t*>(screen.Row(sy)) + windowRect.left;
    }
    row->assign(static_cast<size_t>(width), 0);
    if (!onScreen) return row->data();
    const int first = std::max(0, -windowRect.left), last = std::min(width, screen.width - windowRect.left);
    for (int x = first; x < last; ++x) (*row)[x] = XrgbAt(screen, windowRect.left + x, sy);
    return row->data();
}

// Draws straight from the virtual screen into the window's surface, which
// then holds the only other copy of the picture. When the surface is
// replaced (the window changed size, as a switch to or from full screen
// does), the picture is taken back from the old one first. The surface has
// the size SDL knows the window to have, which is the size it really has as
// long as nobody resizes it behind SDL's back.
//
// Unscaled in a window on X11, the X server reads the window's part of the
// virtual screen itself (x_shared_screen.h): no copy here, and no surface.
class SurfacePresenter : public SdlPresenter {
public:
    explicit SurfacePresenter(SDL_Window* window) : window_(window) {}

    bool Present(const PixelView& screen, const RECT& windowRect, const ScreenChanges& changes) override {
        if (!EqualRects(windowRect, windowRect_)) {
            windowRect_ = windowRect;
            width_ = windowRect.right - windowRect.left;
            height_ = windowRect.bottom - windowRect.top;
            whole_ = true;
            direct_ = false;
        }
        saved_.clear();  // the screen is the picture now
        if (PutShared(screen, windowRect, changes.Bounds())) return true;
        if (changes.Empty() && !whole_) return true;
        return Draw(changes.Rows(), [&](int y) { return ScreenRow(screen, windowRect, y, &converted_); });
    }

    void Refresh() override {
        if (Unscaled()) {
            if (!shared_) shared_ = std::make_unique<XSharedScreen>(window_);
            if (direct_) {
                shared_->Put(directRect_, 0, 0);
                return;
            }
            // Nothing shown yet: black until the first frame, as below.
            int width = 0, height = 0;
            SDL_GetWindowSize(window_, &width, &height);
            if (!surface_ && saved_.empty() && shared_->Clear(width, height)) return;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        if (!whole_ && surface == surface_ && surface->w == surfaceWidth_ && surface->h == surfaceHeight_) {
            SDL_UpdateWindowSurface(window_);  // the surface still holds the picture
            return;
        }
        if (saved_.empty()) {
            // Nothing to draw from: black until the next frame.
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_UpdateWindowSurface(window_);
            return;
        }
        whole_ = true;
        Draw({}, [&](int y) { return saved_.data() + static_cast<size_t>(y) * width_; });
    }

    void WindowChanging() override {
        Save();
        whole_ = true;
    }

private:
    // The window is the picture's size: the X server can show it unscaled.
    bool Unscaled() const {
        int width = 0, height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        return width == width_ && height == height_ && width_ > 0;
    }

    // Has the X server show `part` (window coordinates) from the screen, or
    // the whole window when it last showed something else. False when it
    // cannot: the surface then takes over.
    bool PutShared(const PixelView& screen, const RECT& windowRect, const RECT& part) {
        // The server reads only within the screen.
        if (!Unscaled() || !EqualRects(RectIntersect(windowRect, screen.Bounds()), windowRect)) return false;
        if (!shared_) shared_ = std::make_unique<XSharedScreen>(window_);
        if (!shared_->Attach(screen)) return false;
        const bool whole = !direct_ || !EqualRects(windowRect, directRect_);
        const RECT shown = whole ? RECT{0, 0, width_, height_} : part;
        if (!RectEmpty(shown) &&
            !shared_->Put(RectOffset(shown, windowRect.left, windowRect.top), shown.left, shown.top)) {
            direct_ = false;
            return false;
        }
        direct_ = true;
        directRect_ = windowRect;
        whole_ = true;  // the surface, if used again, no longer holds the picture
        return true;
    }

    // Takes the picture back from where the current layout put it.
    void Save() {
        saved_.clear();
        if (direct_) {
            direct_ = false;
            saved_.resize(static_cast<size_t>(width_) * height_);
            for (int y = 0; y < height_; ++y) {
                const uint32_t* row = shared_->Row(directRect_.top + y) + directRect_.left;
                std::copy(row, row + width_, saved_.data() + static_cast<size_t>(y) * width_);
            }
            return;
        }
        SDL_Surface* surface = surface_;
        if (!surface || width_ <= 0 || height_ <= 0 || surface != SDL_GetWindowSurface(window_)) return;
        if (surface->format->BytesPerPixel != 4 || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) return;
        const Placement at = PlacePicture(width_, height_, surface->w, surface->h);
        saved_.resize(static_cast<size_t>(width_) * height_);
        std::vector<uint32_t> raw(static_cast<size_t>(width_));
        for (int y = 0; y < height_; ++y) {
            const int sy = at.y + y * at.scale;
            for (int x = 0; x < width_; ++x) {
                const int sx = at.x + x * at.scale;
                raw[x] = sy >= 0 && sy < surface->h && sx >= 0 && sx < surface->w
                             ? reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                                 static_cast<ptrdiff_t>(sy) * surface->pitch)[sx]
                             : 0;
            }
            SDL_ConvertPixels(width_, 1, surface->format->format, raw.data(), width_ * 4, SDL_PIXELFORMAT_RGB888,
                              saved_.data() + static_cast<size_t>(y) * width_, width_ * 4);
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    }

    // Draws `rows` (picture coordinates) scaled into the window's surface, or
    // the whole picture on black when the surface is new or a redraw is due.
    // `source(y)` gives row y of the picture as XRGB.
    template <typename Source>
    bool Draw(const std::vector<RowSpan>& rows, const Source& source) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return false;
        if (surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_) {
            // A new surface (the window changed size) starts with nothing on it.
            surface_ = surface;
            surfaceWidth_ = surface->w;
            surfaceHeight_ = surface->h;
            whole_ = true;
        }
        const Placement at = PlacePicture(width_, height_, surface->w, surface->h);
        const bool whole = whole_;
        whole_ = false;
        if (whole) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            RECT drawn{};
            return Scale(surface, at, RowsOf(RECT{0, 0, width_, height_}), source, &drawn) &&
                   SDL_UpdateWindowSurface(window_) == 0;
        }
        RECT drawn{};
        if (!Scale(surface, at, rows, source, &drawn)) return false;
        if (RectEmpty(drawn)) return true;
        SDL_Rect area{drawn.left, drawn.top, drawn.right - drawn.left, drawn.bottom - drawn.top};
        return SDL_UpdateWindowSurfaceRects(window_, &area, 1) == 0;
    }

    // Fills each span of `rows` from the picture placed at `at`, scaled, into
    // the surface (cut to it). Straight into the surface when it is XRGB, as
    // X servers' usually is; through SDL's converter a row at a time
    // otherwise. `drawn` gets what was written.
    template <typename Source>
    bool Scale(SDL_Surface* surface, const Placement& at, const std::vector<RowSpan>& rows, const Source& source,
               RECT* drawn) {
        const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                            surface->format->format == SDL_PIXELFORMAT_ARGB8888;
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
            const int width = target.right - target.left;
            uint8_t* first = base + static_cast<ptrdiff_t>(target.top) * surface->pitch;
            if (!direct) row_.resize(static_cast<size_t>(width));
            uint32_t* row = direct ? reinterpret_cast<uint32_t*>(first) + target.left : row_.data();
            ScaleRow(source(span.y), target.left - at.x, width, at.scale, row);
            if (!direct && SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_RGB888, row, width * 4,
                                             surface->format->format, first + target.left * bytes,
                                             surface->pitch) != 0) {
                ok = false;
                break;
            }
            // The other surface rows of this picture row are copies of the first.
            for (int y = target.top + 1; y < target.bottom; ++y) {
                std::memcpy(base + static_cast<ptrdiff_t>(y) * surface->pitch + target.left * bytes,
                            first + target.left * bytes, static_cast<size_t>(width) * bytes);
            }
            *drawn = RectUnion(*drawn, target);
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        return ok;
    }

    SDL_Window* window_;
    RECT windowRect_{};  // where the picture lies on the screen
    int width_ = 0, height_ = 0;  // of the picture
    SDL_Surface* surface_ = nullptr;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    bool whole_ = true;
    std::unique_ptr<XSharedScreen> shared_;  // made on the first unscaled frame
    bool direct_ = false;  // the window shows what the X server last read from the screen
    RECT directRect_{};  // where, on the screen
    std::vector<uint32_t> saved_;  // the picture between a change of layout and the next frame
    std::vector<uint32_t> converted_, row_;
};

class RendererPresenter : public SdlPresenter {
public:
    explicit RendererPresenter(SDL_Window* window) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        renderer_ = SDL_CreateRenderer(window, -1, 0);
    }
    ~RendererPresenter() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
    }

    bool Present(const PixelView& screen, const RECT& windowRect, const ScreenChanges& changes) override {
        if (!renderer_) return false;
        const bool whole = !EqualRects(windowRect, windowRect_);
        if (!whole && changes.Empty()) return true;
        windowRect_ = windowRect;
        picture_.Take(screen, windowRect, whole ? WholeWindow(screen, windowRect) : changes.Rows());
        if (!texture_ || picture_.Width() != textureWidth_ || picture_.Height() != textureHeight_) {
            if (texture_) SDL_DestroyTexture(texture_);
            textureWidth_ = picture_.Width();
            textureHeight_ = picture_.Height();
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                         textureWidth_, textureHeight_);
            if (!texture_) return false;
            SDL_UpdateTexture(texture_, nullptr, picture_.Data(), textureWidth_ * 4);
        } else {
            const RECT part = whole ? RECT{0, 0, textureWidth_, textureHeight_} : changes.Bounds();
            SDL_Rect area{part.left, part.top, part.right - part.left, part.bottom - part.top};
            SDL_UpdateTexture(texture_, &area, picture_.Row(part.top) + part.left, textureWidth_ * 4);
        }
        Refresh();
        return true;
    }

    void Refresh() override {
        if (!renderer_ || !texture_) return;
        int outWidth = 0, outHeight = 0;
        SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
        const Placement at = PlacePicture(textureWidth_, textureHeight_, outWidth, outHeight);
        SDL_Rect target{at.x, at.y, textureWidth_ * at.scale, textureHeight_ * at.scale};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
        SDL_RenderPresent(renderer_);
    }

    void WindowChanging() override {}

private:
    RECT windowRect_{};  // where the picture lies on the screen
    Picture picture_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0, textureHeight_ = 0;
};

}  // namespace

Placement PlacePicture(int width, int height, int outWidth, int outHeight) {
    Placement at;
    if (width > 0 && height > 0) at.scale = std::max(1, std::min(outWidth / width, outHeight / height));
    at.x = std::max(0, (outWidth - width * at.scale) / 2);
    at.y = std::max(0, (outHeight - height * at.scale) / 2);
    return at;
}

std::unique_ptr<SdlPresenter> CreateSurfacePresenter(SDL_Window* window) {
    return std::make_unique<SurfacePresenter>(window);
}

std::unique_ptr<SdlPresenter> CreateRendererPresenter(SDL_Window* window) {
    return std::make_unique<RendererPresenter>(window);
}

}  // namespace plat::host
