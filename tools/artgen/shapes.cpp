// Filling shapes into masks by testing each pixel of their bounding box.
#include "shapes.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

struct Box {
    int left, top, right, bottom;  // inclusive
};

// Rounds outward so no edge pixel is missed, then clips to the mask. In a mask 10 wide, -2.5 to
// 3.2 becomes columns 0 to 4. A shape wholly outside gets left > right or top > bottom, and
// FillWhere then visits nothing.
Box Bounds(const Mask& mask, double minX, double minY, double maxX, double maxY) {
    return {std::max(0, static_cast<int>(std::floor(minX))), std::max(0, static_cast<int>(std::floor(minY))),
            std::min(mask.Width() - 1, static_cast<int>(std::ceil(maxX))),
            std::min(mask.Height() - 1, static_cast<int>(std::ceil(maxY)))};
}

template <typename Inside>
void FillWhere(Mask& mask, const Box& box, Inside inside) {
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x)
            if (inside(Vec2{static_cast<double>(x), static_cast<double>(y)})) mask.Set(x, y);
}

}  // namespace

void FillEllipse(Mask& mask, Vec2 centre, Vec2 axis, double ru, double rv) {
    const Vec2 across{-axis.y, axis.x};
    // A square of the larger radius holds the ellipse at any tilt.
    const double reach = std::max(ru, rv);
    FillWhere(mask, Bounds(mask, centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach), [&](Vec2 p) {
        const Vec2 d = p - centre;
        // Distances along and across the axis, measured in radii. With ru 4 and rv 2, a point 3
        // along and 1 across gives 0.5625 + 0.25, which is inside. Both radii must be non-zero,
        // and `axis` of unit length.
        const double u = Dot(d, axis) / ru;
        const double v = Dot(d, across) / rv;
        return u * u + v * v <= 1.0;
    });
}

void FillCapsule(Mask& mask, Vec2 a, Vec2 b, double ra, double rb) {
    const Vec2 ab = b - a;
    const double lengthSquared = Dot(ab, ab);
    const double reach = std::max(ra, rb);
    FillWhere(mask,
              Bounds(mask, std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, std::max(a.x, b.x) + reach,
                     std::max(a.y, b.y) + reach),
              [&](Vec2 p) {
                  // How far along the rod the nearest point lies, from 0 at `a` to 1 at `b`. The
                  // clamp makes the round ends. When both ends coincide, t is 0, which avoids
                  // dividing by zero and leaves a circle of radius ra.
                  const double t = lengthSquared > 0 ? std::clamp(Dot(p - a, ab) / lengthSquared, 0.0, 1.0) : 0.0;
                  const Vec2 d = p - (a + ab * t);
                  const double radius = ra + (rb - ra) * t;
                  return Dot(d, d) <= radius * radius;
              });
}

void FillPolygon(Mask& mask, const std::vector<Vec2>& corners) {
    if (corners.size() < 3) return;
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    FillWhere(mask, Bounds(mask, minX, minY, maxX, maxY), [&](Vec2 p) {
        bool inside = false;
        for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
            const Vec2 a = corners[i];
            const Vec2 b = corners[j];
            // Even-odd rule: each edge crossed to the right of the point flips `inside`. Using >
            // on both ends counts a shared corner consistently and skips level edges, so the
            // division never has a zero divisor.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
        }
        return inside;
    });
}

void FillRect(Mask& mask, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) mask.Set(x, y);
}

void FillRoundRect(Mask& mask, int left, int top, int right, int bottom, int radius) {
    const double r = radius;
    const double innerLeft = left + r, innerRight = right - 1 - r;
    const double innerTop = top + r, innerBottom = bottom - 1 - r;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const double dx = x < innerLeft ? innerLeft - x : (x > innerRight ? x - innerRight : 0.0);
            const double dy = y < innerTop ? innerTop - y : (y > innerBottom ? y - innerBottom : 0.0);
            // The distance is taken from an inner rectangle inset by the radius, and is zero along
            // the straight sides. The extra 0.5 * r fills out small corners: at radius 2, the
            // pixel one right of the corner has 1 + 4 = 5 and is kept, while the corner itself has
            // 8 and is dropped.
            if (dx * dx + dy * dy <= r * r + 0.5 * r) mask.Set(x, y);
        }
}

}  // namespace artgen
