/*
 * Cuts a set of rectangles down step by step. A Region starts from at most one rectangle;
 * Intersect and Subtract rebuild the list from pieces of the old one and Offset moves it whole, so
 * the rectangles stay disjoint and none is empty. Right and bottom edges are exclusive throughout.
 */
#include "core/region.h"

#include <algorithm>

namespace plat {

bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT RectIntersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that miss each other give inverted edges here; callers get zeros instead.
    if (RectEmpty(r)) r = RECT{0, 0, 0, 0};
    return r;
}

RECT RectUnion(const RECT& a, const RECT& b) {
    // An empty side is skipped, so the zero rectangle Bounds() starts from does not stretch the
    // result to the origin.
    if (RectEmpty(a)) return b;
    if (RectEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT RectOffset(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

Region::Region(const RECT& r) {
    if (!RectEmpty(r)) rects_.push_back(r);
}

RECT Region::Bounds() const {
    RECT bounds{0, 0, 0, 0};
    for (const RECT& r : rects_) bounds = RectUnion(bounds, r);
    return bounds;
}

void Region::Intersect(const RECT& clip) {
    std::vector<RECT> kept;
    for (const RECT& r : rects_) {
        RECT i = RectIntersect(r, clip);
        if (!RectEmpty(i)) kept.push_back(i);
    }
    rects_ = std::move(kept);
}

void Region::Subtract(const RECT& cut) {
    std::vector<RECT> kept;
    for (const RECT& r : rects_) {
        // Taking {2, 3, 5, 6} from {0, 0, 10, 10} leaves {0, 0, 10, 3}, {0, 6, 10, 10}, {0, 3, 2,
        // 6} and {5, 3, 10, 6}. Cutting by i keeps the pieces inside r.
        RECT i = RectIntersect(r, cut);
        if (RectEmpty(i)) {
            kept.push_back(r);
            continue;
        }
        // Up to four pieces: the bands above and below the cut, and the parts
        // left and right of it within the cut's rows.
        if (r.top < i.top) kept.push_back(RECT{r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom) kept.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
        if (r.left < i.left) kept.push_back(RECT{r.left, i.top, i.left, i.bottom});
        if (i.right < r.right) kept.push_back(RECT{i.right, i.top, r.right, i.bottom});
    }
    rects_ = std::move(kept);
}

void Region::Offset(int dx, int dy) {
    for (RECT& r : rects_) r = RectOffset(r, dx, dy);
}

bool Region::Contains(int x, int y) const {
    return std::any_of(rects_.begin(), rects_.end(),
                       [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
}

}  // namespace plat
