// Whether anyone on the host takes a window to full screen when SDL asks.
//
// On X11 SDL asks the window manager (a _NET_WM_STATE message to the root
// window) and, answered or not, believes the window now covers the screen;
// with no window manager the window keeps its size. A window manager that
// does it says so (EWMH): the root window names a live window of its own in
// _NET_SUPPORTING_WM_CHECK and lists _NET_WM_STATE_FULLSCREEN in
// _NET_SUPPORTED.
#pragma once

#include <SDL.h>

namespace plat::host {

// True off X11: a Wayland compositor does full screen itself.
bool WindowManagerTakesFullScreen(SDL_Window* window);

}  // namespace plat::host
