/*
 * Works out, for each kind of context, which pixels it draws on now and what depth it reports.
 * Contexts hold a window handle, a pixel view or a bitmap handle, and Target turns that into a
 * DrawTarget on each call, so a result should not be kept across calls.
 */
#include "gdi/device_context.h"

#include "core/virtual_screen.h"
#include "gdi/gdi_registry.h"
#include "user/window_services.h"

namespace plat::gdi {

bool WindowDC::Target(DrawTarget* target) const {
    RECT client;
    if (!user::IsLiveWindow(hwnd_) || !user::ClientScreenRect(hwnd_, &client)) return false;
    // The view is the whole screen and the client corner becomes the origin: with the client area
    // at (100, 50), logical (0, 0) lands on pixel (100, 50).
    VirtualScreen& screen = VirtualScreen::Get();
    *target = DrawTarget(screen.View(), POINT{client.left, client.top}, user::PaintRegion(hwnd_), true);
    return true;
}

int WindowDC::BitsPerPixel() const { return VirtualScreen::Get().BitsPerPixel(); }

bool SurfaceDC::Target(DrawTarget* target) const {
    // The screen's pixels move when its mode changes, so they are fetched anew.
    PixelView view = onScreen_ ? VirtualScreen::Get().View() : pixels_;
    if (!view.bits) return false;
    *target = DrawTarget(view, POINT{0, 0}, Region(view.Bounds()), onScreen_);
    return true;
}

int SurfaceDC::BitsPerPixel() const {
    // Surfaces are made in the display's format, whose depth the storage hides.
    const VirtualScreen& screen = VirtualScreen::Get();
    const PixelFormat screenFormat = screen.Palettised() ? PixelFormat::Indexed8 : PixelFormat::Xrgb8888;
    // On a screen reporting 16 bits without a palette, an Xrgb8888 surface reports 16 too, while
    // an Indexed8 one falls through to 8.
    if (onScreen_ || pixels_.format == screenFormat) return screen.BitsPerPixel();
    return pixels_.format == PixelFormat::Indexed8 ? 8 : 32;
}

bool MemoryDC::Target(DrawTarget* target) const {
    const Bitmap* bitmap = GdiRegistry::Get().Find<Bitmap>(state.bitmap);
    if (!bitmap || !bitmap->pixels.Valid()) return false;
    const PixelView view = bitmap->View();
    *target = DrawTarget(view, POINT{0, 0}, Region(view.Bounds()), false);
    return true;
}

}  // namespace plat::gdi
