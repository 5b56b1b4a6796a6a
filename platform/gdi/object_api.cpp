// GDI object entry points: stock objects, brushes, pens, bitmaps, deletion
// and GetObjectA.
#include "core/api_call.h"
#include "core/unsupported.h"
#include "gdi/gdi_registry.h"

#include <windows.h>

#include <cstring>
#include <string>

using plat::gdi::Bitmap;
using plat::gdi::Brush;
using plat::gdi::GdiObject;
using plat::gdi::GdiRegistry;
using plat::gdi::Pen;

namespace plat::gdi {

// The handle is shared by all callers. DeleteObject on it reports success and leaves the bitmap in
// place.
HBITMAP DefaultBitmap() { return GdiRegistry::Get().DefaultBitmap(); }

}  // namespace plat::gdi

HGDIOBJ WINAPI GetStockObject(int index) {
    return plat::Call("GetStockObject", HGDIOBJ{}, plat::Args(index), [&] { return GdiRegistry::Get().Stock(index); });
}

// The brush stays in the registry until DeleteObject or a reset removes it.
HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    return plat::Call("CreateSolidBrush", HBRUSH{}, plat::Args(color), [&] {
        return static_cast<HBRUSH>(GdiRegistry::Get().AddObject(GdiObject{Brush{color, false}}));
    });
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    return plat::Call("CreatePen", HPEN{}, plat::Args(style, width, color), [&]() -> HPEN {
        // Width 0 is the one-pixel pen, as on Windows; other styles are not offered.
        if (width < 0) return nullptr;
        if (style != PS_SOLID && style != PS_NULL) {
            plat::SayUnsupported("CreatePen: styles other than PS_SOLID and PS_NULL", "style " + std::to_string(style));
            return nullptr;
        }
        // Width 0 is stored as 1, while a width of 3 stays 3. A PS_NULL pen keeps its width and
        // colour too.
        return static_cast<HPEN>(GdiRegistry::Get().AddObject(GdiObject{Pen{style, width == 0 ? 1 : width, color}}));
    });
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
    return plat::Call("CreateCompatibleBitmap", HBITMAP{}, plat::Args(dc, width, height), [&]() -> HBITMAP {
        GdiRegistry& gdi = GdiRegistry::Get();
        // The context only has to exist; its depth is not consulted, and the bitmap is 32-bit
        // whatever it reports. This test precedes the empty-size case, so a bad context yields
        // null even for a 0 x 0 request.
        if (!gdi.FindDC(dc) || width < 0 || height < 0) return nullptr;
        // As on Windows: an empty size gives the 1 x 1 default bitmap.
        if (width == 0 || height == 0) return gdi.DefaultBitmap();
        plat::PixelStorage pixels(plat::PixelFormat::Xrgb8888, width, height);
        // Checked before registration, so a failed allocation leaves neither a handle nor a live
        // count behind.
        if (!pixels.Valid()) return nullptr;
        return static_cast<HBITMAP>(gdi.AddObject(GdiObject{Bitmap{std::move(pixels)}}));
    });
}

// Fails while any context still has the object selected, so a program must first select something
// else there or end that context.
BOOL WINAPI DeleteObject(HGDIOBJ object) {
    return plat::Call("DeleteObject", FALSE, plat::Args(object),
                      [&] { return GdiRegistry::Get().DeleteObject(object); });
}

// Answers for bitmaps only; a brush, pen or font gives 0, as does a stale handle.
int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID out) {
    return plat::Call("GetObjectA", 0, plat::Args(object, size, out), [&]() -> int {
        const GdiObject* found = GdiRegistry::Get().FindObject(object);
        const Bitmap* bitmap = found ? found->As<Bitmap>() : nullptr;
        if (!bitmap) return 0;
        // As on Windows: a null buffer asks for the size needed.
        if (!out) return sizeof(BITMAP);
        // A short buffer is left untouched, and a larger one has only its first sizeof(BITMAP)
        // bytes written.
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        BITMAP info{};
        info.bmType = 0;
        info.bmWidth = bitmap->pixels.Width();
        info.bmHeight = bitmap->pixels.Height();
        // Four bytes a pixel need no padding to keep rows aligned: a width of 10 gives 40.
        info.bmWidthBytes = static_cast<LONG>(bitmap->pixels.Width()) * plat::BytesPerPixel(bitmap->pixels.Format());
        info.bmPlanes = 1;
        info.bmBitsPixel = 32;
        info.bmBits = nullptr;
        // Copied as bytes, since the caller's buffer need not be aligned for a BITMAP.
        std::memcpy(out, &info, sizeof info);
        return sizeof(BITMAP);
    });
}
