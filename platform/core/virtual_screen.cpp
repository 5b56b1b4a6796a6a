#include "core/virtual_screen.h"

#include "core/diagnostics.h"
#include "core/region.h"

namespace plat {

VirtualScreen& VirtualScreen::Get() {
    // Never destroyed, like every service of the layer: the program's static
    // objects may still call in from their destructors.
    static VirtualScreen* const screen = new VirtualScreen;
    return *screen;
}

VirtualScreen::VirtualScreen() {
    SetMode(initialWidth_, initialHeight_, initialBits_);
    RegisterReset(ResetOrder::VirtualScreen, [] {
        VirtualScreen& s = Get();
        s.SetMode(s.initialWidth_, s.initialHeight_, s.initialBits_);
    });
}

bool VirtualScreen::SetMode(int width, int height, int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 4: case 8: case 15: case 16: case 24: case 32: break;
        default: return false;
    }
    PixelFormat format = bitsPerPixel <= 8 ? PixelFormat::Indexed8 : PixelFormat::Xrgb8888;
    // In a shared segment, so a host on an X display can show it without a copy.
    PixelStorage storage(format, width, height, PixelStorage::Sharing::Segment);
    if (!storage.Valid()) return false;
    // Tracked, so a frame copied to the screen again moves only what changed.
    storage.TrackWrites();
    storage_ = std::move(storage);
    bitsPerPixel_ = bitsPerPixel;
    ResetColors();
    dirty_ = Bounds();
    return true;
}

void VirtualScreen::SetInitialMode(int width, int height, int bitsPerPixel) {
    initialWidth_ = width;
    initialHeight_ = height;
    initialBits_ = bitsPerPixel;
    SetMode(width, height, bitsPerPixel);
}

bool VirtualScreen::RestoreMode() { return SetMode(initialWidth_, initialHeight_, initialBits_); }

void VirtualScreen::ResetColors() {
    // A 4-bit desktop starts on the sixteen colours of the classic VGA set.
    if (bitsPerPixel_ == 4) {
        static const BYTE vga[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                        {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                        {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                        {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        PALETTEENTRY entries[16];
        for (int i = 0; i < 16; ++i) entries[i] = PALETTEENTRY{vga[i][0], vga[i][1], vga[i][2], 0};
        colors_.Assign(16, entries);
    } else {
        colors_ = ColorTable();
    }
}

void VirtualScreen::MarkDirty(const RECT& rect) {
    dirty_ = RectUnion(dirty_, RectIntersect(rect, Bounds()));
}

RECT VirtualScreen::TakeDirty() {
    RECT dirty = dirty_;
    dirty_ = RECT{0, 0, 0, 0};
    return dirty;
}

}  // namespace plat
