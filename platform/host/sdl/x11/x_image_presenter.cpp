/*
 * Shows the screen in a window of one-byte pixels by way of an image kept at the window's size.
 * Present draws only the changed spans into that image and sends the rectangle around them; when
 * the colours, the window's place on the screen or the image itself no longer match, it hands over
 * to Redraw, which refits the image and draws it whole. Both go through Draw, which converts each
 * row with the window's XColors, scales it and copies it down. drawnRect_ tells whether the image
 * can still be added to.
 */
#include "core/region.h"
#include "host/sdl/picture_scaling.h"
#include "host/sdl/x11/x_presenters.h"
#include "host/sdl/x11/x_window_parts.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat::host {
namespace {

// Holds a reference to the window's parts, so the window and its display connection must outlive
// the presenter.
class XImagePresenter : public SdlPresenter {
public:
    explicit XImagePresenter(XWindow& window) : window_(window.parts()) {
        gc_ = XCreateGC(window_.display, window_.window, 0, nullptr);
    }
    ~XImagePresenter() override {
        if (image_) XDestroyImage(image_);
        XFreeGC(window_.display, gc_);
    }

    bool Present(const PixelView& screen, const RECT& windowRect, const ScreenChanges& changes) override {
        // Follow stands first so that it runs on every frame: a true result means that pixels
        // already in the image show other colours. The window's size is not looked at here, so a
        // resize has to come in through Redraw.
        if (window_.Colors().Follow(screen) || !image_ || !SameRect(windowRect, drawnRect_)) {
            return Redraw(screen, windowRect);
        }
        RECT drawn{};
        Draw(screen, changes.Rows(), &drawn);
        Put(drawn);
        return true;
    }

    bool Redraw(const PixelView& screen, const RECT& windowRect) override {
        // The result does not matter here, as everything is drawn again; the call brings the pixel
        // tables up to date before Black and Draw use them.
        window_.Colors().Follow(screen);
        // Cleared until the end, so that after a failure the image does not pass for a whole
        // picture of the old place.
        drawnRect_ = RECT{};
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(window_.display, window_.window, &attributes) || !Fit(attributes)) return false;
        // Clears the border around the scaled picture as well, whose pixel for black may have
        // changed with the palette.
        std::memset(image_->data, window_.Colors().Black(),
                    static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(image_->height));
        windowRect_ = windowRect;
        const int width = windowRect.right - windowRect.left, height = windowRect.bottom - windowRect.top;
        std::vector<RowSpan> rows;
        for (int y = 0; y < height; ++y) rows.push_back(RowSpan{y, 0, width});
        RECT drawn{};
        Draw(screen, rows, &drawn);
        // The whole image rather than `drawn`, so that the black border reaches the window too.
        Put(RECT{0, 0, image_->width, image_->height});
        drawnRect_ = windowRect;
        return true;
    }

private:
    // An image of the window's size in the visual's pixels, one byte each.
    bool Fit(const XWindowAttributes& attributes) {
        // False leaves image_ null, which makes the next Present try a full Redraw.
        if (image_ && image_->width == attributes.width && image_->height == attributes.height) return true;
        if (image_) XDestroyImage(image_);
        image_ =
            XCreateImage(window_.display, window_.visual, static_cast<unsigned>(window_.depth), ZPixmap, 0, nullptr,
                         static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height), 8, 0);
        if (!image_) return false;
        // The drawing code writes one byte a pixel, but the server chooses the storage size for a
        // depth, so it is checked before memory is taken.
        if (image_->bits_per_pixel != 8) {
            XDestroyImage(image_);
            image_ = nullptr;
            return false;
        }
        // Xlib frees it with the image.
        image_->data = static_cast<char*>(std::malloc(static_cast<size_t>(image_->bytes_per_line) * attributes.height));
        if (!image_->data) {
            XDestroyImage(image_);
            image_ = nullptr;
            return false;
        }
        return true;
    }

    // Row `y` of the window as the visual's pixels, black off the screen.
    const uint8_t* PixelRow(const PixelView& screen, int y) {
        const int width = windowRect_.right - windowRect_.left, sy = windowRect_.top + y;
        const XColors& colors = window_.Colors();
        row_.assign(static_cast<size_t>(width), colors.Black());
        if (sy < 0 || sy >= screen.height) return row_.data();
        // The window columns that lie on the screen. With left = -10, width 100 and a screen 640
        // wide, first is 10 and last is 100; with left = 600, first is 0 and last is 40.
        const int first = std::max(0, -static_cast<int>(windowRect_.left));
        const int last = std::min(width, screen.width - static_cast<int>(windowRect_.left));
        // Shifted by the window's left edge, so that source[x] is the screen pixel under window
        // column x.
        const uint8_t* source =
            screen.Row(sy) + static_cast<ptrdiff_t>(windowRect_.left) * BytesPerPixel(screen.format);
        if (screen.format == PixelFormat::Indexed8) {
            for (int x = first; x < last; ++x) row_[x] = colors.IndexPixel(source[x]);
        } else {
            const uint32_t* pixels = reinterpret_cast<const uint32_t*>(source);
            for (int x = first; x < last; ++x) row_[x] = colors.ColorPixel(pixels[x]);
        }
        return row_.data();
    }

    // Each span of `rows` (window coordinates), scaled and placed, into the image.
    void Draw(const PixelView& screen, const std::vector<RowSpan>& rows, RECT* drawn) {
        const int width = windowRect_.right - windowRect_.left, height = windowRect_.bottom - windowRect_.top;
        const Placement at = PlacePicture(width, height, image_->width, image_->height);
        const RECT bounds{0, 0, image_->width, image_->height};
        uint8_t* base = reinterpret_cast<uint8_t*>(image_->data);
        const ptrdiff_t pitch = image_->bytes_per_line;
        *drawn = RECT{};
        for (const RowSpan& span : rows) {
            // With the picture at (10, 20) and scale 2, the span y = 3, left = 5, right = 8 covers
            // x 20 to 26 and y 26 to 28. Clipping to the image keeps the writes below inside its
            // memory when the picture is larger than the window.
            const RECT target = RectIntersect(RECT{at.x + span.left * at.scale, at.y + span.y * at.scale,
                                                   at.x + span.right * at.scale, at.y + (span.y + 1) * at.scale},
                                              bounds);
            if (RectEmpty(target)) continue;
            const int targetWidth = target.right - target.left;
            uint8_t* first = base + target.top * pitch + target.left;
            // The offset counts scaled pixels from the picture's left edge, so a span cut off on
            // the left starts at the right place, even inside a scaled pixel. The rows below are
            // then plain copies of this one.
            ScaleRow(PixelRow(screen, span.y), target.left - at.x, targetWidth, at.scale, first);
            for (int y = target.top + 1; y < target.bottom; ++y)
                std::memcpy(base + y * pitch + target.left, first, targetWidth);
            *drawn = RectUnion(*drawn, target);
        }
    }

    // Source and target positions are the same because the image was fitted to the window. The
    // flush sends the request now instead of leaving it in Xlib's buffer until some later call.
    void Put(const RECT& part) {
        if (RectEmpty(part)) return;
        XPutImage(window_.display, window_.window, gc_, image_, part.left, part.top, part.left, part.top,
                  static_cast<unsigned>(part.right - part.left), static_cast<unsigned>(part.bottom - part.top));
        XFlush(window_.display);
    }

    XWindow::Parts& window_;
    GC gc_;
    XImage* image_ = nullptr;
    RECT windowRect_{};  // of the picture being drawn
    RECT drawnRect_{};   // of the picture the image holds whole; empty when none
    std::vector<uint8_t> row_;
};

}  // namespace

std::unique_ptr<SdlPresenter> CreateXImagePresenter(XWindow& window) {
    return std::make_unique<XImagePresenter>(window);
}

}  // namespace plat::host
