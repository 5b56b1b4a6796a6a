// The colours of a window on an X visual of palette indices.
//
// On a visual whose colour map can be written (PseudoColor, GrayScale) the
// window gets a map of its own holding the screen's palette, so that a
// palette index is the pixel the server shows it by and the X server can
// read an 8-bit screen as it is. The window installs its map itself, as no
// window manager may be there to do it. Where the palette does not fit the
// map, or the screen holds direct colour, the map holds an even spread and
// each colour shows as the nearest of it; on a fixed map (StaticColor,
// StaticGray) each colour shows as the nearest entry there is.
//
// LIMITATIONS: maps of up to 256 entries (visuals of up to 8 bits); on a
// GrayScale visual each colour shows by its brightness.
#pragma once

#include "core/pixels.h"

#include <X11/Xlib.h>

#include <array>
#include <cstdint>

namespace plat::host {

class XColors {
public:
    XColors(Display* display, Window window, Visual* visual, int visualClass, int cells);
    ~XColors();
    XColors(const XColors&) = delete;
    XColors& operator=(const XColors&) = delete;

    // Makes the map show `screen`'s colours as nearly as it can. True when a
    // pixel value now shows another colour than before: the window must be
    // drawn again whole.
    bool Follow(const PixelView& screen);
    // Each palette index of the screen is its own pixel.
    bool Identity() const { return identity_; }
    uint8_t IndexPixel(uint8_t index) const { return indexPixels_[index]; }
    uint8_t ColorPixel(uint32_t xrgb) const {
        return shown_.Nearest(static_cast<uint8_t>(xrgb >> 16), static_cast<uint8_t>(xrgb >> 8),
                              static_cast<uint8_t>(xrgb));
    }
    uint8_t Black() const { return shown_.Nearest(0, 0, 0); }

private:
    void Store(int count, const PALETTEENTRY* entries);

    Display* display_;
    Window window_;
    int visualClass_;
    int cells_;
    Colormap colormap_ = 0;  // ours, on a writable visual; 0 on a fixed one
    bool followed_ = false;
    bool spreadStored_ = false;
    ColorTable shown_;                         // what each pixel value shows
    std::array<PALETTEENTRY, 256> palette_{};  // the screen's, as last followed
    int paletteUsed_ = 0;                      // 0: the screen held direct colour
    bool identity_ = false;
    std::array<uint8_t, 256> indexPixels_{};
};

}  // namespace plat::host
