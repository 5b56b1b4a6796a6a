// The pixel work behind IDirectDrawSurface::Blt once its arguments are
// checked: which parts of the destination may be written, and the copy or
// fill of those parts. Pixel values move unchanged: no format conversion.
#pragma once

#include "core/pixels.h"
#include "core/region.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace plat::ddraw {

// Neither inverted nor empty.
bool ProperRect(const RECT& rect);
bool RectInside(const RECT& inner, const RECT& outer);

// The parts of `target` within `bounds` that `clip` lets through.
std::vector<RECT> ClipTarget(const RECT& target, const RECT& bounds, const Region& clip);

// Source pixels in [low, high] are not written.
struct KeyRange {
    uint32_t low = 0;
    uint32_t high = 0;
};

// Copies into each piece of `dst` the pixels of `src` that lie `shift` away.
// Safe when both are the same pixels and the areas overlap.
void CopyPieces(const PixelView& dst, const std::vector<RECT>& pieces, const PixelView& src, POINT shift,
                const std::optional<KeyRange>& key);
// As CopyPieces without a key, but when it repeats the last copy from `src`
// onto a `dst` not written since, only what `src`'s writes since then can
// have changed is moved. Returns the bounds of what was written. With
// `tell`, each row of what it moves is compared as it is copied, and the
// span that differs handed over (CopyPixelsTellingChanges); rows copied
// within the same pixels are handed over whole.
RECT CopyPiecesAgain(const PixelView& dst, const std::vector<RECT>& pieces, const PixelView& src, POINT shift,
                     const std::function<void(int y, int left, int right)>* tell = nullptr);
void FillPieces(const PixelView& dst, const std::vector<RECT>& pieces, uint32_t pixel);
// Exchanges the pixels of two views of the same size and format.
void SwapPixels(const PixelView& a, const PixelView& b);

}  // namespace plat::ddraw
