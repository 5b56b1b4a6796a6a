/*
 * Maps a context's logical coordinates onto pixels and limits fills to the clip region. Fill
 * shifts the rectangle by the origin, paints each visible piece, then reports that piece through
 * Changed, which matters only on the screen.
 */
#include "gdi/draw_target.h"

#include "core/virtual_screen.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace plat::gdi {

DrawTarget::DrawTarget(const PixelView& view, POINT origin, Region clip, bool onScreen)
    : view_(view), origin_(origin), clip_(std::move(clip)), onScreen_(onScreen) {
    // Without pixels the clip becomes empty, so Fill finds no piece and never touches the null
    // view.
    clip_.Intersect(view_.bits ? view_.Bounds() : RECT{0, 0, 0, 0});
}

RECT ClampedRect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    // Sums are made in 64 bits and clamped before narrowing: 2147483647 plus an origin of 100
    // becomes 1073741824 instead of wrapping negative.
    const int64_t limit = int64_t(1) << 30;
    auto clamp = [limit](int64_t v) { return static_cast<LONG>(std::clamp(v, -limit, limit)); };
    return RECT{clamp(left), clamp(top), clamp(right), clamp(bottom)};
}

RECT DrawTarget::ToPixels(const RECT& logical) const {
    return ClampedRect(int64_t(logical.left) + origin_.x, int64_t(logical.top) + origin_.y,
                       int64_t(logical.right) + origin_.x, int64_t(logical.bottom) + origin_.y);
}

bool DrawTarget::Visible(int x, int y) const { return clip_.Contains(x, y); }

void DrawTarget::Fill(const RECT& logical, uint32_t pixel) const {
    ForEachVisiblePixels(ToPixels(logical), [&](const RECT& piece) {
        FillPixels(view_, piece, pixel);
        Changed(piece);
    });
}

void DrawTarget::Changed(const RECT& pixels) const {
    if (onScreen_) VirtualScreen::Get().MarkDirty(pixels);
}

}  // namespace plat::gdi
