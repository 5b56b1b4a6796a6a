// Puts the frame window's pixels of the virtual screen into its host window,
// scaled with nearest-neighbour sampling by the largest whole number the host
// window holds, as it really is (in a window of its own scale, on a full
// screen, or cut by a small desktop), centred on black (picture_scaling.h).
//
// One presenter per way of reaching the display, each keeping the window's
// one picture where that way puts it:
// - the X server reading the virtual screen's shared segment itself, for an
//   unscaled window whose visual stores pixels as the screen does
//   (x11/x_screen_presenter.h);
// - an X image of the window in the visual's own pixels, for the palette
//   visuals SDL has no surface for (x11/x_image_presenter.h);
// - the window's own surface (SDL's software framebuffer), scaled
//   (surface_presenter.h);
// - a streaming texture through an SDL renderer: off X11, and where
//   CORVANEL_PRESENT=renderer asks (renderer_presenter.h).
// The windows (sdl_windows.h) choose among them, and choose again whenever
// the window or the screen changes.
//
// LIMITATIONS: what lies off the virtual screen is black; a picture larger
// than its window starts at the window's corner and is cut.
// DEPENDENCIES: SDL2's video subsystem; Xlib and its shared-memory extension on X11.
#pragma once

#include "core/pixels.h"
#include "core/screen_changes.h"

namespace plat::host {

class SdlPresenter {
public:
    virtual ~SdlPresenter() = default;
    // Shows `changes` (window coordinates) of the window at `windowRect`:
    // what differs from the last present, found once for every backend
    // (core/virtual_screen.h); the presenter compares nothing itself. A
    // window at another rectangle than last time, or one this presenter has
    // not drawn yet, it draws whole. False when it cannot show the window:
    // another presenter then takes over.
    virtual bool Present(const PixelView& screen, const RECT& windowRect, const ScreenChanges& changes) = 0;
    // Shows the window at `windowRect` again whole from `screen`: after the
    // host lost the window's contents or changed its size. An empty
    // `windowRect` (nothing presented yet) shows black.
    virtual bool Redraw(const PixelView& screen, const RECT& windowRect) = 0;
};

}  // namespace plat::host
