// The real-window backend: the frame window as an SDL2 window on the host
// desktop, the host keyboard and game controllers, and the host's own clock.
//
// LIMITATIONS: one host window per visible top-level window; windows are
// shown at one whole-number scale with nearest-neighbour sampling, by default
// the largest at which the first window shown fits the usable desktop; what
// lies off the program's desktop is black; key auto-repeat is the host's.
// Full screen is the window manager's to grant; on X11 with none that does
// it, the window covers the screen itself and says so once on stderr.
// KEYS of the program, never seen by the game: Alt+Enter and F11 switch
// between the window and full screen (the picture at the largest whole scale
// that fits, centred on black), F12 asks for a screenshot, Alt+F4 closes.
// CONTROLLERS: the D-pad and the left stick are the arrow keys, A and Start
// Enter, B and Back Escape; plugged in or out at any time.
// CONFIGURATION: the player's options (full screen, window scale);
// CORVANEL_SCALE=N (1 to 16, anything else refused) fixes the scale over
// them, and the program's desktop is the host's divided by it; CORVANEL_PRESENT=renderer presents through an SDL
// renderer instead of the window's own surface.
// DEPENDENCIES: SDL2 (Debian's libsdl2-dev).
#pragma once

#include "host/backend.h"

#include <memory>
#include <string>

namespace plat::host {

std::unique_ptr<Backend> CreateSdlBackend();
// The same, as the backend table creates it, connected to the host display:
// fails, with the one line to print, when there is none SDL can show a window on.
std::unique_ptr<Backend> CreateSdlBackendFromEnvironment(std::string* error);

}  // namespace plat::host
