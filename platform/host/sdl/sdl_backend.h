// The real-window backend: the frame window as an SDL2 window on the host
// desktop, the host keyboard and game controllers, and the host's own clock.
// This file keeps the clock, the display and the wait; its parts are the
// windows and full screen (sdl_windows.h), the input and controllers
// (sdl_input.h) and the presenter (sdl_presenter.h), each with its own
// limitations.
//
// LIMITATIONS: starts only on a display SDL can show a window on
// (video_driver.h: X11 or Wayland as the session offers, SDL's invisible
// drivers only when named). On an X server of several screens it opens on
// the one DISPLAY names; on a screen other than 0, SDL sees that screen
// alone and whole, its monitors not told apart. On X11 the loss of the
// display ends the run at once, with one line and status 1
// (x11/x_display_loss.h).
// CONFIGURATION: CORVANEL_SCALE=N (1 to 16, anything else refused) fixes the
// window scale over the player's and divides the program's desktop by N.
// DEPENDENCIES: SDL2 (Debian's libsdl2-dev); on X11, Xlib and its
// shared-memory extension.
#pragma once

#include "host/backend.h"

#include <memory>
#include <string>

namespace plat::host {

std::unique_ptr<Backend> CreateSdlBackend();
// The same, as the backend table creates it, connected to the host display:
// fails, with the one line to print, when there is none SDL can show a window
// on or CORVANEL_SCALE is not a scale.
std::unique_ptr<Backend> CreateSdlBackendFromEnvironment(std::string* error);

}  // namespace plat::host
