#include "host/sdl/x11/x_display_loss.h"

#include "host/backend.h"

#include <X11/Xlib.h>

#include <string>

namespace plat::host {
namespace {

// Called by Xlib on the broken connection, which must not be used again:
// it never returns, so Xlib's exit, and the exit handler a newer Xlib has
// (XSetIOErrorExitHandler), never come.
[[noreturn]] int OnLostConnection(Display* display) {
    // The name Xlib keeps for the connection; reading it does no I/O.
    const char* name = DisplayString(display);
    EndForLostDisplay(std::string("display lost: the connection to the X display \"") + (name ? name : "") +
                      "\" is gone");
}

}  // namespace

void EndRunWhenXDisplayGoes() { XSetIOErrorHandler(OnLostConnection); }

}  // namespace plat::host
