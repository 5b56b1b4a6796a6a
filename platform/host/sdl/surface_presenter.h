// The window's own surface (SDL's software framebuffer, which the X server
// draws itself), scaled by a whole number: each changed span of a row is
// drawn into it once, the row's other copies copied from the first, and only
// what was drawn is updated. The surface holds the window's only picture; a
// new surface (the window changed size) is drawn whole from the screen.
#pragma once

#include "host/sdl/sdl_presenter.h"

#include <SDL.h>

#include <memory>

namespace plat::host {

std::unique_ptr<SdlPresenter> CreateSurfacePresenter(SDL_Window* window);

}  // namespace plat::host
