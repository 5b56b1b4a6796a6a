// The real-window backend: the frame window as an SDL2 window on the host
// desktop, the host keyboard, and the host's own clock.
//
// LIMITATIONS: one host window per visible top-level window; the game is shown
// at an integer scale with nearest-neighbour sampling; key auto-repeat is the
// host's.
// CONFIGURATION: CORVANEL_SCALE=N fixes the scale; CORVANEL_PRESENT=renderer
// presents through an SDL renderer instead of the window's own surface;
// CORVANEL_RECORD=FILE records key events and closes as a headless script.
// DEPENDENCIES: SDL2 (Debian's libsdl2-dev).
#pragma once

#include "host/backend.h"

#include <memory>
#include <string>

namespace plat::host {

std::unique_ptr<Backend> CreateSdlBackend();
// The same, as the backend table creates it; never fails: a missing display
// shows only when DirectDraw asks for it.
std::unique_ptr<Backend> CreateSdlBackendFromEnvironment(std::string* error);

}  // namespace plat::host
