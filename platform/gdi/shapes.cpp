// Rectangle, FillRect and single pixels.
#include "core/api_call.h"
#include "gdi/gdi_registry.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

using plat::gdi::Brush;
using plat::gdi::DeviceContext;
using plat::gdi::DrawTarget;
using plat::gdi::GdiRegistry;
using plat::gdi::Pen;

namespace {

// The target may be used only when the result is not null: a known DC whose Target call fails is
// reported just like an unknown one.
const DeviceContext* FindContext(HDC dc, DrawTarget* target) {
    const DeviceContext* context = GdiRegistry::Get().FindDC(dc);
    return context && context->Target(target) ? context : nullptr;
}

// The outline of Rectangle: a band of the pen's width centred on the
// one-pixel frame whose columns are left and right - 1, rows top and bottom - 1.
void DrawFrame(const DrawTarget& target, int64_t l, int64_t t, int64_t r, int64_t b, const Pen& pen) {
    const int64_t width = std::max(1, pen.width);
    const int64_t back = width / 2;
    const uint32_t pixel = target.Encode(pen.color);
    // With l = 10, r = 20 and a width of 3, back is 1, outerL is 9 and outerR is 21, so the side
    // bands cover columns 9 to 11 and 18 to 20, centred on 10 and 19. An even width cannot be
    // centred: at 2 the bands are 9 to 10 and 18 to 19, the extra column lying to the left. The
    // 64-bit sums cannot overflow near the ends of the int range.
    const int64_t outerL = l - back, outerT = t - back, outerR = r - 1 - back + width, outerB = b - 1 - back + width;
    // Top, bottom, left and right bands. They overlap at the corners, which does no harm because
    // all four use the same pixel value.
    target.Fill(plat::gdi::ClampedRect(outerL, outerT, outerR, outerT + width), pixel);
    target.Fill(plat::gdi::ClampedRect(outerL, outerB - width, outerR, outerB), pixel);
    target.Fill(plat::gdi::ClampedRect(outerL, outerT, outerL + width, outerB), pixel);
    target.Fill(plat::gdi::ClampedRect(outerR - width, outerT, outerR, outerB), pixel);
}

}  // namespace

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
    return plat::Call("Rectangle", FALSE, plat::Args(dc, left, top, right, bottom), [&] {
        DrawTarget target;
        const DeviceContext* context = FindContext(dc, &target);
        if (!context) return FALSE;
        const GdiRegistry& gdi = GdiRegistry::Get();
        // The DC holds handles, which are resolved at each call. If one does not resolve to a pen
        // or a brush, that part of the figure is left out and the call still succeeds.
        const Pen* pen = gdi.Find<Pen>(context->state.pen);
        const Brush* brush = gdi.Find<Brush>(context->state.brush);
        const bool outlined = pen && pen->style != PS_NULL;
        // Corners may come in any order; sorting them makes (20, 20, 10, 10) draw the same as (10,
        // 10, 20, 20).
        const int64_t l = std::min(left, right), t = std::min(top, bottom);
        const int64_t r = std::max(left, right), b = std::max(top, bottom);
        if (r > l && b > t) {
            if (brush && !brush->hollow) {
                // Without a pen the figure is one pixel smaller, as on Windows.
                const RECT inside = outlined ? plat::gdi::ClampedRect(l + 1, t + 1, r - 1, b - 1)
                                             : plat::gdi::ClampedRect(l, t, r - 1, b - 1);
                target.Fill(inside, target.Encode(brush->color));
            }
            // The outline has to come after the fill. With l = 10 the fill starts at column 11,
            // but a pen of width 3 covers 9 to 11, so the other order would paint over its inner
            // edge.
            if (outlined) DrawFrame(target, l, t, r, b, *pen);
        }
        return TRUE;
    });
}

int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brushHandle) {
    return plat::Call("FillRect", 0, plat::Args(dc, rect, brushHandle), [&] {
        DrawTarget target;
        const DeviceContext* context = FindContext(dc, &target);
        const Brush* brush = GdiRegistry::Get().Find<Brush>(reinterpret_cast<uintptr_t>(brushHandle));
        if (!context || !rect || !brush) return 0;
        // A hollow brush paints nothing yet counts as success. The rectangle is passed on as
        // given, without the sorting of corners that Rectangle does.
        if (!brush->hollow) target.Fill(*rect, target.Encode(brush->color));
        return 1;
    });
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    return plat::Call("GetPixel", CLR_INVALID, plat::Args(dc, x, y), [&] {
        DrawTarget target;
        if (!FindContext(dc, &target)) return CLR_INVALID;
        const RECT at = target.ToPixels(RECT{x, y, x, y});
        // Visibility is tested on the converted point, the one used to address the view, and must
        // be settled before the pixel is read.
        if (!target.Visible(at.left, at.top)) return CLR_INVALID;
        return target.Decode(plat::ReadPixel(target.View(), at.left, at.top));
    });
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color) {
    return plat::Call("SetPixel", CLR_INVALID, plat::Args(dc, x, y, color), [&] {
        DrawTarget target;
        if (!FindContext(dc, &target)) return CLR_INVALID;
        const RECT at = target.ToPixels(RECT{x, y, x, y});
        if (!target.Visible(at.left, at.top)) return CLR_INVALID;
        const uint32_t pixel = target.Encode(color);
        plat::WritePixel(target.View(), at.left, at.top, pixel);
        // WritePixel is handed only the view, so the target is told separately what changed. Right
        // and bottom are exclusive, which makes this a single pixel.
        target.Changed(RECT{at.left, at.top, at.left + 1, at.top + 1});
        // The colour that was actually set: the nearest one on a palette.
        return target.Decode(pixel);
    });
}
