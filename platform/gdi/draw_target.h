// Where a device context draws at this moment: pixels, the origin of its
// coordinates on them and the part it may write. Every drawing call fetches a
// fresh one, since windows move and the screen's mode can change.
#pragma once

#include "core/pixels.h"
#include "core/region.h"

#include <cstdint>

namespace plat::gdi {

// A rectangle from wide arithmetic, clamped far outside any pixels, so that
// extreme coordinates neither overflow nor reach a view.
RECT ClampedRect(int64_t left, int64_t top, int64_t right, int64_t bottom);

class DrawTarget {
public:
    DrawTarget() = default;
    // `clip` is in pixel coordinates of `view`; it is cut to the view's bounds.
    DrawTarget(const PixelView& view, POINT origin, Region clip, bool onScreen);

    const PixelView& View() const { return view_; }
    POINT Origin() const { return origin_; }
    const Region& Clip() const { return clip_; }

    // The colour as a pixel of this target (nearest palette entry when indexed).
    uint32_t Encode(COLORREF color) const { return EncodeColor(view_, color); }
    COLORREF Decode(uint32_t pixel) const { return DecodePixel(view_, pixel); }

    // Logical (DC) coordinates to pixel coordinates and back.
    RECT ToPixels(const RECT& logical) const;
    bool Visible(int x, int y) const;  // pixel coordinates

    // Fills the visible part of a logical rectangle.
    void Fill(const RECT& logical, uint32_t pixel) const;
    // Calls fn(pixelRect) for each visible piece of a rectangle of pixels.
    template <typename Fn>
    void ForEachVisiblePixels(const RECT& wanted, Fn fn) const {
        for (const RECT& part : clip_.Rects()) {
            RECT piece = RectIntersect(part, wanted);
            if (!RectEmpty(piece)) fn(piece);
        }
    }
    // Reports a changed pixel rectangle to the screen when drawing on it.
    void Changed(const RECT& pixels) const;

private:
    PixelView view_;
    POINT origin_{0, 0};
    Region clip_;
    bool onScreen_ = false;
};

}  // namespace plat::gdi
