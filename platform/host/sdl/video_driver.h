// Which SDL video driver the real window may use. SDL left to itself falls
// back to drivers that show nothing (offscreen, dummy, a console without a
// display), and the program would run unseen for ever; those are taken only
// when the player names one through SDL_VIDEODRIVER. No SDL here, so tests
// can reach it.
#pragma once

#include <string>

namespace plat::host {

struct VideoDriverChoice {
    // For SDL_HINT_VIDEODRIVER before SDL starts; empty: leave SDL's choice
    // to the player's SDL_VIDEODRIVER.
    std::string hint;
    // Not empty: there is no display to use; the one line to say so.
    std::string error;
    // What was asked for, for a failure message: `DISPLAY=":0"` and the like.
    std::string wanted;
};

// From the values of SDL_VIDEODRIVER, DISPLAY and WAYLAND_DISPLAY (null: unset).
VideoDriverChoice ChooseVideoDriver(const char* sdlVideoDriver, const char* display, const char* waylandDisplay);

// Whether the session's own choice is the native Wayland backend rather than
// SDL: a session that offers Wayland (WAYLAND_DISPLAY set, with or without
// DISPLAY), unless SDL_VIDEODRIVER names another driver than "wayland"
// (SDL_VIDEODRIVER=x11 keeps X).
bool OpensOnWayland(const char* sdlVideoDriver, const char* waylandDisplay);

// Once SDL started on `driver`: empty when it shows a window, else why not.
std::string RefuseStartedDriver(const VideoDriverChoice& choice, const char* driver);

// The screen an X display name such as "host:1.2" names (2); 0 where it
// names none, or for null.
int XScreenNamed(const char* display);

}  // namespace plat::host
