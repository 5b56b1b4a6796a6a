// The desktop: one block of pixels holding every top-level window, as the
// host display would show it. Window device contexts and DirectDraw's primary
// surface both draw here; the host backend presents the changed part.
#pragma once

#include "core/pixels.h"

namespace plat {

class VirtualScreen {
public:
    static VirtualScreen& Get();

    // Sets the display mode; the pixels start black. Depths 4 and 8 are
    // palettised, 15 to 32 are direct colour. False for an unsupported mode.
    bool SetMode(int width, int height, int bitsPerPixel);
    // The mode the host started with, which RestoreMode goes back to.
    void SetInitialMode(int width, int height, int bitsPerPixel);
    bool RestoreMode();

    int Width() const { return storage_.Width(); }
    int Height() const { return storage_.Height(); }
    int BitsPerPixel() const { return bitsPerPixel_; }
    bool Palettised() const { return bitsPerPixel_ <= 8; }
    RECT Bounds() const { return RECT{0, 0, Width(), Height()}; }

    PixelView View() { return storage_.View(&colors_); }
    // The colours of a palettised mode: the palette attached to the primary
    // surface, or a default spread until one is.
    ColorTable& Colors() { return colors_; }
    void ResetColors();

    // Drawing code reports what it changed; the backend presents it later.
    void MarkDirty(const RECT& rect);
    RECT TakeDirty();

private:
    VirtualScreen();
    PixelStorage storage_;
    int bitsPerPixel_ = 32;
    int initialWidth_ = 1920, initialHeight_ = 1080, initialBits_ = 32;
    ColorTable colors_;
    RECT dirty_{0, 0, 0, 0};
};

}  // namespace plat
