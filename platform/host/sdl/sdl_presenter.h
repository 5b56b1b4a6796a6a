// Puts the frame window's pixels of the virtual screen into its host window,
// scaled by an integer with nearest-neighbour sampling.
//
// Two paths: the window's own surface (SDL's software framebuffer, drawn by
// the X server directly) and a streaming texture through an SDL renderer.
// Where there is no GPU the renderer goes through software GL and measured
// about nine times slower per frame here, so the window surface is the
// default; CORVANEL_PRESENT=renderer chooses the other.
#pragma once

#include "core/pixels.h"

#include <SDL.h>

#include <memory>

namespace plat::host {

class SdlPresenter {
public:
    virtual ~SdlPresenter() = default;
    // Shows `changed` (screen coordinates) of the window at `windowRect`.
    virtual bool Present(const PixelView& screen, const RECT& windowRect, const RECT& changed) = 0;
    // Shows the last frame again, after the host lost the window's contents.
    virtual void Refresh() = 0;
};

std::unique_ptr<SdlPresenter> CreateSurfacePresenter(SDL_Window* window, int scale);
std::unique_ptr<SdlPresenter> CreateRendererPresenter(SDL_Window* window, int scale);

}  // namespace plat::host
