#include "host/sdl/x11/x_window_manager.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace plat::host {
namespace {

bool xError = false;

// A window named by a window manager that has gone is a BadWindow error,
// which Xlib's own handler would end the program on.
int NoteError(Display*, XErrorEvent*) {
    xError = true;
    return 0;
}

// The values of a 32-bit property of `window` of `type`; empty when it has none.
std::vector<unsigned long> Property(Display* display, Window window, Atom property, Atom type) {
    std::vector<unsigned long> values;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (actualType == type && format == 32) {
            const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
            values.assign(items, items + count);
        }
        XFree(data);
    }
    return values;
}

}  // namespace

bool WindowManagerTakesFullScreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    const Window root = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const std::vector<unsigned long> named = Property(display, root, check, XA_WINDOW);
    if (named.size() != 1) return false;
    XSync(display, False);
    xError = false;
    auto previous = XSetErrorHandler(NoteError);
    const std::vector<unsigned long> itself = Property(display, named[0], check, XA_WINDOW);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (xError || itself.size() != 1 || itself[0] != named[0]) return false;
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    for (unsigned long supported : Property(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM)) {
        if (supported == fullscreen) return true;
    }
    return false;
}

}  // namespace plat::host
