// A streaming texture of the window's size through an SDL renderer, drawn
// scaled and centred on black. The texture is the window's one picture: it
// outlives the window's buffers, which a compositor replaces as it resizes
// the window (a tiling one at once). Where there is no GPU the renderer goes
// through software GL, which costs several times the window surface's CPU
// on a large full screen: on X11 it is used only when CORVANEL_PRESENT=renderer asks.
#pragma once

#include "host/sdl/sdl_presenter.h"

#include <SDL.h>

#include <memory>

namespace plat::host {

// Null when SDL has no renderer for the window (an X visual of palette indices, say).
std::unique_ptr<SdlPresenter> CreateRendererPresenter(SDL_Window* window);

}  // namespace plat::host
