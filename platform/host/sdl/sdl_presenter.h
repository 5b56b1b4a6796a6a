// Puts the frame window's pixels of the virtual screen into its host window,
// scaled with nearest-neighbour sampling by the largest whole number the host
// window holds, as it really is (in a window of its own scale, on a full
// screen, or cut by a small desktop), centred on black.
//
// LIMITATIONS: what lies off the virtual screen is black; a picture larger
// than its window starts at the window's corner and is cut.
// CONFIGURATION: two paths, chosen by the caller: the window's own surface
// (SDL's software framebuffer, drawn by the X server directly; unscaled on
// X11 the server reads the virtual screen itself, x_shared_screen.h), and a
// streaming texture through an SDL renderer (CORVANEL_PRESENT=renderer).
// Where there is no GPU the renderer goes through software GL, which costs
// several times the window surface's CPU on a large full screen, so the
// window surface is the default.
// DEPENDENCIES: SDL2's video subsystem; Xlib's shared-memory extension on X11.
#pragma once

#include "core/pixels.h"
#include "core/screen_changes.h"

#include <SDL.h>

#include <memory>

namespace plat::host {

class SdlPresenter {
public:
    virtual ~SdlPresenter() = default;
    // Shows `changes` (window coordinates) of the window at `windowRect`:
    // what differs from the last present, found once for every backend
    // (core/virtual_screen.h); the presenter compares nothing itself.
    virtual bool Present(const PixelView& screen, const RECT& windowRect, const ScreenChanges& changes) = 0;
    // Shows the last frame again, whole: after the host lost the window's
    // contents, or after the window changed size.
    virtual void Refresh() = 0;
    // Called before the window changes size: keeps the picture of the
    // surface going away for the next refresh.
    virtual void WindowChanging() = 0;
};

std::unique_ptr<SdlPresenter> CreateSurfacePresenter(SDL_Window* window);
std::unique_ptr<SdlPresenter> CreateRendererPresenter(SDL_Window* window);

// The scale and the top-left corner of a picture of `width` x `height` in an
// output of `outWidth` x `outHeight`: the largest whole scale that fits, at
// least 1, centred; a picture larger than the output starts at its edge.
struct Placement {
    int scale = 1;
    int x = 0, y = 0;
};
Placement PlacePicture(int width, int height, int outWidth, int outHeight);

}  // namespace plat::host
