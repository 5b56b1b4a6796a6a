// The rectangle helpers of the window system, on plain RECT records.
#include "core/region.h"

#include <windows.h>

// The helpers that write store through the caller's pointer and answer FALSE when it is null,
// while IsRectEmpty counts a null rectangle as empty.
BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL WINAPI IsRectEmpty(const RECT* rect) { return !rect || plat::RectEmpty(*rect); }

BOOL WINAPI IntersectRect(LPRECT dest, const RECT* a, const RECT* b) {
    if (!dest) return FALSE;
    // A missing source counts as no overlap, and dest is still cleared so the caller does not read
    // stale coordinates.
    if (!a || !b) {
        SetRectEmpty(dest);
        return FALSE;
    }
    *dest = plat::RectIntersect(*a, *b);
    return !plat::RectEmpty(*dest);
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    *rect = plat::RectOffset(*rect, dx, dy);
    return TRUE;
}
