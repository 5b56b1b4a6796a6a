// GDI object entry points: stock objects, brushes, pens, bitmaps, deletion
// and GetObjectA.
#include "gdi/gdi_registry.h"
#include "gdi/gdi_trace.h"

#include <windows.h>

#include <cstring>

using plat::gdi::Bitmap;
using plat::gdi::Brush;
using plat::gdi::GdiObject;
using plat::gdi::GdiRegistry;
using plat::gdi::Pen;

namespace plat::gdi {

HBITMAP DefaultBitmap() { return GdiRegistry::Get().DefaultBitmap(); }

}  // namespace plat::gdi

HGDIOBJ WINAPI GetStockObject(int index) {
    HGDIOBJ object = plat::ShouldFail("GetStockObject") ? nullptr : GdiRegistry::Get().Stock(index);
    plat::gdi::Trace("GetStockObject", object, index);
    return object;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    HBRUSH brush = nullptr;
    if (!plat::ShouldFail("CreateSolidBrush")) {
        brush = static_cast<HBRUSH>(GdiRegistry::Get().AddObject(GdiObject{Brush{color, false}}));
    }
    plat::gdi::Trace("CreateSolidBrush", brush, color);
    return brush;
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    HPEN pen = nullptr;
    // Width 0 is the one-pixel pen, as on Windows; other styles are not offered.
    if (!plat::ShouldFail("CreatePen") && (style == PS_SOLID || style == PS_NULL) && width >= 0) {
        pen = static_cast<HPEN>(
            GdiRegistry::Get().AddObject(GdiObject{Pen{style, width == 0 ? 1 : width, color}}));
    }
    plat::gdi::Trace("CreatePen", pen, style, width, color);
    return pen;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
    HBITMAP bitmap = nullptr;
    GdiRegistry& gdi = GdiRegistry::Get();
    if (!plat::ShouldFail("CreateCompatibleBitmap") && gdi.FindDC(dc) && width >= 0 && height >= 0) {
        if (width == 0 || height == 0) {
            // As on Windows: an empty size gives the 1 x 1 default bitmap.
            bitmap = gdi.DefaultBitmap();
        } else {
            plat::PixelStorage pixels(plat::PixelFormat::Xrgb8888, width, height);
            if (pixels.Valid()) {
                bitmap = static_cast<HBITMAP>(gdi.AddObject(GdiObject{Bitmap{std::move(pixels)}}));
            }
        }
    }
    plat::gdi::Trace("CreateCompatibleBitmap", bitmap, dc, width, height);
    return bitmap;
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    BOOL ok = !plat::ShouldFail("DeleteObject") && GdiRegistry::Get().DeleteObject(object);
    plat::gdi::Trace("DeleteObject", ok, object);
    return ok;
}

int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID out) {
    int written = 0;
    const GdiObject* found = plat::ShouldFail("GetObjectA") ? nullptr : GdiRegistry::Get().FindObject(object);
    if (const Bitmap* bitmap = found ? found->As<Bitmap>() : nullptr) {
        if (!out) {
            // As on Windows: a null buffer asks for the size needed.
            written = sizeof(BITMAP);
        } else if (size >= static_cast<int>(sizeof(BITMAP))) {
            BITMAP info{};
            info.bmType = 0;
            info.bmWidth = bitmap->pixels.Width();
            info.bmHeight = bitmap->pixels.Height();
            info.bmWidthBytes = static_cast<LONG>(bitmap->pixels.Pitch());
            info.bmPlanes = 1;
            info.bmBitsPixel = 32;
            info.bmBits = nullptr;
            std::memcpy(out, &info, sizeof info);
            written = sizeof(BITMAP);
        }
    }
    plat::gdi::Trace("GetObjectA", written, object, size, out);
    return written;
}
