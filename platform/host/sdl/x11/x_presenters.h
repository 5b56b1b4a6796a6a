// The presenters that talk to the X server themselves (sdl_presenter.h says
// where each is used):
// - the screen presenter has the server read the window's part of the
//   virtual screen from its shared segment (x_shared_screen.h), unscaled:
//   no copy on our side, and the screen is the window's only picture;
// - the image presenter keeps an image of the window in the pixels of a
//   visual of palette indices (x_colors.h), scaled, and puts what changed.
// Both fail (Present returns false) where they cannot serve the window; the
// image presenter only for a visual whose pixels are not one byte each.
#pragma once

#include "host/sdl/sdl_presenter.h"
#include "host/sdl/x11/x_window.h"

#include <memory>

namespace plat::host {

std::unique_ptr<SdlPresenter> CreateXScreenPresenter(XWindow& window);
std::unique_ptr<SdlPresenter> CreateXImagePresenter(XWindow& window);

}  // namespace plat::host
