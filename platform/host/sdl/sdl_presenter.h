// Puts the frame window's pixels of the virtual screen into its host window,
// scaled by an integer with nearest-neighbour sampling: in a window at the
// window's scale, in full screen at the largest whole scale that fits the
// screen, centred on black.
//
// Two paths: the window's own surface (SDL's software framebuffer, drawn by
// the X server directly) and a streaming texture through an SDL renderer.
// Where there is no GPU the renderer goes through software GL: playing in
// full screen on a 3840 x 2160 screen (scale 4) it cost 44 to 90 % of a core
// here against 12 % for the window surface, so the window surface is the
// default; CORVANEL_PRESENT=renderer chooses the other.
#pragma once

#include "core/pixels.h"

#include <SDL.h>

#include <memory>

namespace plat::host {

// How the picture sits in its host window.
struct PictureLayout {
    int scale = 1;  // the window's scale, when not fitted
    bool fit = false;  // full screen: the largest scale that fits, centred
};

class SdlPresenter {
public:
    virtual ~SdlPresenter() = default;
    // Shows `changed` (screen coordinates) of the window at `windowRect`.
    virtual bool Present(const PixelView& screen, const RECT& windowRect, const RECT& changed) = 0;
    // Shows the last frame again, whole: after the host lost the window's
    // contents, or after the window changed size or layout.
    virtual void Refresh() = 0;
    // Takes effect with the next frame or refresh: the window's new size,
    // which usually comes with it, is not known yet. Called before the window
    // changes size.
    virtual void SetLayout(const PictureLayout& layout) = 0;
};

std::unique_ptr<SdlPresenter> CreateSurfacePresenter(SDL_Window* window, const PictureLayout& layout);
std::unique_ptr<SdlPresenter> CreateRendererPresenter(SDL_Window* window, const PictureLayout& layout);

// The scale and the top-left corner of a picture of `width` x `height` in an
// output of `outWidth` x `outHeight`.
struct Placement {
    int scale = 1;
    int x = 0, y = 0;
};
Placement PlacePicture(const PictureLayout& layout, int width, int height, int outWidth, int outHeight);

}  // namespace plat::host
