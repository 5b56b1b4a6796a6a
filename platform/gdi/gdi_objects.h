// The GDI objects behind HGDIOBJ values: brushes, pens, the system font and
// bitmaps, and the stock objects that every process shares.
#pragma once

#include "core/pixels.h"

#include <windows.h>

#include <variant>

namespace plat::gdi {

struct Brush {
    COLORREF color = RGB(255, 255, 255);
    bool hollow = false;  // NULL_BRUSH: paints nothing
};

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = RGB(0, 0, 0);
};

// There is one font, so a font object only says "the system font".
struct Font {};

struct Bitmap {
    PixelStorage pixels;  // always Xrgb8888

    PixelView View() const { return pixels.View(nullptr); }
};

struct GdiObject {
    std::variant<Brush, Pen, Font, Bitmap> data;
    bool stock = false;
    // How many device contexts have it selected; such an object cannot be deleted.
    int selections = 0;

    template <typename T>
    T* As() {
        return std::get_if<T>(&data);
    }
    template <typename T>
    const T* As() const {
        return std::get_if<T>(&data);
    }
};

// The stock bitmap a fresh memory DC holds (DEFAULT_BITMAP on Windows, not
// reachable through GetStockObject here).
HBITMAP DefaultBitmap();

}  // namespace plat::gdi
