// A window manager as one is in the first moments of a desktop session: it
// has taken the screen, but the first map requests it gets are dropped, as
// openbox drops those that come before its start is over. Later requests it
// grants, and windows take the place and size they ask for. Once it manages
// the screen it makes the file READY, so a test knows when to start its
// clients. It runs until it is stopped.
//
// Usage: dropping_window_manager DISPLAY COUNT READY
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool taken = true;

int NoteTaken(Display*, XErrorEvent* error) {
    // Another window manager holds the screen.
    if (error->error_code == BadAccess) taken = false;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: dropping_window_manager DISPLAY COUNT READY\n");
        return 2;
    }
    Display* display = XOpenDisplay(argv[1]);
    if (!display) {
        std::fprintf(stderr, "dropping_window_manager: cannot open display %s\n", argv[1]);
        return 2;
    }
    int toDrop = std::atoi(argv[2]);
    XSetErrorHandler(NoteTaken);
    const ::Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (!taken) {
        std::fprintf(stderr, "dropping_window_manager: another window manager has the screen\n");
        return 2;
    }
    std::FILE* ready = std::fopen(argv[3], "w");
    if (!ready || std::fclose(ready) != 0) {
        std::fprintf(stderr, "dropping_window_manager: cannot make %s\n", argv[3]);
        return 2;
    }
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            if (toDrop > 0) {
                --toDrop;
            } else {
                XMapWindow(display, event.xmaprequest.window);
            }
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& asked = event.xconfigurerequest;
            XWindowChanges changes{asked.x,     asked.y,     asked.width, asked.height, asked.border_width,
                                   asked.above, asked.detail};
            XConfigureWindow(display, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
        }
        XFlush(display);
    }
}
