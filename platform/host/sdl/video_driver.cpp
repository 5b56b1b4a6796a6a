#include "host/sdl/video_driver.h"

#include "core/quoted_text.h"

#include <cstring>

namespace plat::host {
namespace {

bool Set(const char* value) { return value && *value; }

}  // namespace

VideoDriverChoice ChooseVideoDriver(const char* sdlVideoDriver, const char* display, const char* waylandDisplay) {
    VideoDriverChoice choice;
    if (Set(sdlVideoDriver)) {
        choice.wanted = "SDL_VIDEODRIVER=" + Quoted(sdlVideoDriver);
        return choice;
    }
    const bool x11 = Set(display), wayland = Set(waylandDisplay);
    if (!x11 && !wayland) {
        choice.error = "no display: DISPLAY and WAYLAND_DISPLAY are unset";
        return choice;
    }
    // Where both are set (a Wayland desktop with Xwayland) X11 comes first,
    // as SDL 2.26 itself orders them: SDL's Wayland costs the whole GL
    // stack, and the session's own choice there is our Wayland backend
    // (OpensOnWayland), so SDL is asked for only to keep X.
    if (x11) {
        choice.hint = "x11";
        choice.wanted = "DISPLAY=" + Quoted(display);
    }
    if (wayland) {
        choice.hint += choice.hint.empty() ? "wayland" : ",wayland";
        choice.wanted += std::string(choice.wanted.empty() ? "" : " or ") + "WAYLAND_DISPLAY=" + Quoted(waylandDisplay);
    }
    return choice;
}

int XScreenNamed(const char* display) {
    if (!Set(display)) return 0;
    // After the last colon: the display number, then a dot and the screen.
    const char* colon = std::strrchr(display, ':');
    const char* dot = colon ? std::strchr(colon, '.') : nullptr;
    if (!dot || dot[1] < '0' || dot[1] > '9') return 0;
    int screen = 0;
    for (const char* digit = dot + 1; *digit; ++digit) {
        if (*digit < '0' || *digit > '9' || screen > 9999) return 0;
        screen = screen * 10 + (*digit - '0');
    }
    return screen;
}

bool OpensOnWayland(const char* sdlVideoDriver, const char* waylandDisplay) {
    return Set(waylandDisplay) && (!Set(sdlVideoDriver) || std::strcmp(sdlVideoDriver, "wayland") == 0);
}

std::string RefuseStartedDriver(const VideoDriverChoice& choice, const char* driver) {
    if (choice.hint.empty()) return {};  // the player's own choice stands
    const std::string name = driver ? driver : "";
    if (name == "x11" || name == "wayland") return {};
    return "no display: SDL started its \"" + name + "\" video driver, which shows no window";
}

}  // namespace plat::host
