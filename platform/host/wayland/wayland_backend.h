// The native Wayland backend: the frame window as an xdg_toplevel drawn in
// wl_shm buffers at the output's own scale, the seat's keyboard through
// xkbcommon, game controllers through SDL2's game-controller subsystem
// (started without SDL's video), and the host's own clock. Its parts: the
// connection (wayland_display.h), the windows (wayland_window.h), the
// keyboard (wayland_keyboard.h).
//
// LIMITATIONS: one window scale for every window, chosen with the first one
// shown: CORVANEL_SCALE's, else the player's, else the largest at which it
// fits the output. The compositor places, sizes and tiles windows as it
// likes; the picture takes the largest whole number of the output's pixels
// per picture pixel that fits, centred on black.
// FAULTS: the compositor gone mid-play ends the program at once with one
// line and status 1, the recording finished (EndForLostDisplay), as on X.
// CONFIGURATION: CORVANEL_SCALE=N (1 to 16) fixes the window scale and
// divides the program's desktop by N.
// DEPENDENCIES: libwayland-client, libwayland-cursor, libxkbcommon, SDL2
// (controllers only).
#pragma once

#include "host/backend.h"

#include <memory>
#include <string>

namespace plat::host {

// Connected to the compositor WAYLAND_DISPLAY names. Null with the one line
// to say when CORVANEL_SCALE is wrong, or when there is no compositor or it
// lacks what a window needs, xdg_wm_base or wl_shm, or a seat to play with
// unless CORVANEL_INPUT names a script (`*displayFailed` true: another
// display may do).
std::unique_ptr<Backend> CreateWaylandBackend(std::string* error, bool* displayFailed);
// As the backend table creates it.
std::unique_ptr<Backend> CreateWaylandBackendFromEnvironment(std::string* error);

}  // namespace plat::host
