// A set of pixels on the screen as disjoint rectangles: what a window may
// draw to, after its children, the windows above it and the screen's edges
// have been taken away.
#pragma once

#include <windef.h>

#include <vector>

namespace plat {

bool RectEmpty(const RECT& r);
RECT RectIntersect(const RECT& a, const RECT& b);
RECT RectUnion(const RECT& a, const RECT& b);
RECT RectOffset(const RECT& r, int dx, int dy);

class Region {
public:
    Region() = default;
    explicit Region(const RECT& r);

    bool Empty() const { return rects_.empty(); }
    const std::vector<RECT>& Rects() const { return rects_; }
    RECT Bounds() const;

    void Intersect(const RECT& r);
    void Subtract(const RECT& r);
    void Offset(int dx, int dy);
    bool Contains(int x, int y) const;

private:
    std::vector<RECT> rects_;
};

}  // namespace plat
