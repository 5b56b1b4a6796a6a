// The simple shapes the art is built from, filled into masks. A pixel (x, y)
// belongs to a shape when the point (x, y) lies inside it, so a shape
// centred on a pixel comes out symmetric about that pixel.
#pragma once

#include "mask.h"

#include <vector>

namespace artgen {

struct Vec2 {
    double x = 0;
    double y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, double k) { return {a.x * k, a.y * k}; }
inline double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// An ellipse with radius `ru` along the unit vector `axis` and `rv` across it.
void FillEllipse(Mask& mask, Vec2 centre, Vec2 axis, double ru, double rv);
// A limb: a rod from `a` to `b` with round ends, its radius running from `ra` to `rb`.
void FillCapsule(Mask& mask, Vec2 a, Vec2 b, double ra, double rb);
void FillPolygon(Mask& mask, const std::vector<Vec2>& corners);
// Pixels from (left, top) up to but not including (right, bottom).
void FillRect(Mask& mask, int left, int top, int right, int bottom);
// A rectangle with corners rounded to `radius`; same bounds as FillRect.
void FillRoundRect(Mask& mask, int left, int top, int right, int bottom, int radius);

}  // namespace artgen
