// BitBlt: block copies between device contexts, and the two fills that need
// no source.
#include "core/api_call.h"
#include "gdi/gdi_registry.h"

#include <windows.h>

#include <cstdint>

using plat::gdi::DeviceContext;
using plat::gdi::DrawTarget;
using plat::gdi::GdiRegistry;

namespace {

// Null when the handle is unknown or its context yields no target; `target` may be used only after
// a non-null answer.
const DeviceContext* FindWithTarget(HDC dc, DrawTarget* target) {
    const DeviceContext* context = GdiRegistry::Get().FindDC(dc);
    return context && context->Target(target) ? context : nullptr;
}

// Clips on the source side first, then moves what is left over to the destination, which does its
// own clipping. If ToPixels leaves the numbers alone, copying 50 columns from 10 to 100 with a
// source that ends at 40 gives a shift of 90 and a reachable span of 100 to 130; columns 130 to
// 150 keep their old pixels.
void Copy(const DrawTarget& dst, int x, int y, int width, int height, const DrawTarget& src, int srcX, int srcY) {
    // The far edges are summed in 64 bits because x + width can pass the range of int.
    const RECT srcWanted =
        src.ToPixels(plat::gdi::ClampedRect(srcX, srcY, int64_t(srcX) + width, int64_t(srcY) + height));
    const RECT dstWanted = dst.ToPixels(plat::gdi::ClampedRect(x, y, int64_t(x) + width, int64_t(y) + height));
    const RECT srcVisible = plat::RectIntersect(srcWanted, src.Clip().Bounds());
    if (plat::RectEmpty(srcVisible)) return;
    const int64_t shiftX = int64_t(dstWanted.left) - srcWanted.left;
    const int64_t shiftY = int64_t(dstWanted.top) - srcWanted.top;
    const RECT reachable = plat::gdi::ClampedRect(srcVisible.left + shiftX, srcVisible.top + shiftY,
                                                  srcVisible.right + shiftX, srcVisible.bottom + shiftY);

    // A copy within one block of pixels goes through a spare copy of the source,
    // so overlapping rectangles come out as if read before written.
    plat::PixelView source = src.View();
    int64_t spareX = 0, spareY = 0;
    plat::PixelStorage spare;
    if (source.bits == dst.View().bits) {
        spare =
            plat::PixelStorage(source.format, srcVisible.right - srcVisible.left, srcVisible.bottom - srcVisible.top);
        if (!spare.Valid()) return;
        plat::PixelView spareView = spare.View(source.colors);
        plat::CopyPixels(spareView, 0, 0, source, srcVisible);
        source = spareView;
        // The spare starts at the corner of the visible source, not at the source's own origin.
        // With that corner at 10 and a shift of 90, destination column 105 reads spare column 105
        // - 90 - 10 = 5.
        spareX = srcVisible.left;
        spareY = srcVisible.top;
    }
    dst.ForEachVisiblePixels(reachable, [&](const RECT& piece) {
        const RECT from{static_cast<LONG>(piece.left - shiftX - spareX), static_cast<LONG>(piece.top - shiftY - spareY),
                        static_cast<LONG>(piece.right - shiftX - spareX),
                        static_cast<LONG>(piece.bottom - shiftY - spareY)};
        plat::CopyPixels(dst.View(), piece.left, piece.top, source, from);
        dst.Changed(piece);
    });
}

}  // namespace

// Zero or negative sizes copy nothing and succeed: there is nothing to do,
// and nothing is wrong with the contexts.
BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
    return plat::Call("BitBlt", FALSE, plat::Args(dest, x, y, width, height, src, srcX, srcY, rop), [&] {
        DrawTarget dst, source;
        if (!FindWithTarget(dest, &dst)) return FALSE;
        const bool empty = width <= 0 || height <= 0;
        // The fills come before `src` is looked up, so a null or stale source handle doesn't make
        // them fail.
        if (rop == BLACKNESS || rop == WHITENESS) {
            const COLORREF color = rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255);
            if (!empty) {
                dst.Fill(plat::gdi::ClampedRect(x, y, int64_t(x) + width, int64_t(y) + height), dst.Encode(color));
            }
            return TRUE;
        }
        // The source is checked even when the size is empty: a bad handle or another raster
        // operation still fails.
        if (rop != SRCCOPY || !FindWithTarget(src, &source)) return FALSE;
        if (!empty) Copy(dst, x, y, width, height, source, srcX, srcY);
        return TRUE;
    });
}
