#include "xvfb/x_session.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <thread>

namespace xvfb {
namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

int ShiftOf(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

XSession::~XSession() {
    if (display_) XCloseDisplay(display_);
    // SIGTERM lets Xvfb remove its lock files; a killed one leaves them and
    // uses up a display number on the machine for good.
    if (server_.Pid() > 0) kill(server_.Pid(), SIGTERM);
    if (server_.Wait(5000) == -1) server_.Kill();
}

bool XSession::Start(int width, int height, std::string* error) {
    for (int number = 90; number < 140; ++number) {
        if (Exists("/tmp/.X11-unix/X" + std::to_string(number)) || Exists("/tmp/.X" + std::to_string(number) + "-lock"))
            continue;
        name_ = ":" + std::to_string(number);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        if (!server_.Start({"/usr/bin/Xvfb", name_, "-screen", "0", screen, "-nolisten", "tcp", "-ac"}, "", {}, error))
            return false;
        for (int tries = 0; tries < 200 && !display_; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            if (!server_.Running()) break;
            display_ = XOpenDisplay(name_.c_str());
        }
        if (display_) {
            width_ = width;
            height_ = height;
            // Window-manager requests come to the root window's listeners.
            XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
            XSync(display_, False);
            return true;
        }
        server_.Kill();
    }
    *error = "could not start Xvfb";
    return false;
}

bool XSession::Capture(int x, int y, int width, int height, test_support::RgbImage* image) {
    XImage* shot = XGetImage(display_, DefaultRootWindow(display_), x, y, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!shot) return false;
    const int rs = ShiftOf(shot->red_mask), gs = ShiftOf(shot->green_mask), bs = ShiftOf(shot->blue_mask);
    image->width = width;
    image->height = height;
    image->rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            unsigned long p = XGetPixel(shot, col, row);
            uint8_t* out = &image->rgb[(static_cast<size_t>(row) * width + col) * 3];
            out[0] = static_cast<uint8_t>((p & shot->red_mask) >> rs);
            out[1] = static_cast<uint8_t>((p & shot->green_mask) >> gs);
            out[2] = static_cast<uint8_t>((p & shot->blue_mask) >> bs);
        }
    }
    XDestroyImage(shot);
    return true;
}

void XSession::MovePointer(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XFlush(display_);
}

void XSession::Key(KeySym key, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), down ? True : False, CurrentTime);
    XFlush(display_);
}

void XSession::Press(KeySym key) { Key(key, true); }
void XSession::Release(KeySym key) { Key(key, false); }

void XSession::Tap(KeySym key) {
    Press(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Release(key);
}

Window XSession::FindWindow(const std::string& title) {
    std::function<Window(Window)> search = [&](Window at) -> Window {
        char* name = nullptr;
        if (XFetchName(display_, at, &name) && name) {
            bool match = title == name;
            XFree(name);
            if (match) return at;
        }
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, at, &root, &parent, &children, &count)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) found = search(children[i]);
        if (children) XFree(children);
        return found;
    };
    return search(DefaultRootWindow(display_));
}

bool XSession::RequestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    Status sent = XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
    return sent != 0;
}

void XSession::AltTap(KeySym key) {
    Press(XK_Alt_L);
    Tap(key);
    Release(XK_Alt_L);
}

void XSession::ServeFullScreenRequests() {
    const Atom state = XInternAtom(display_, "_NET_WM_STATE", False);
    const Atom fullscreen = XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False);
    // Covers the screen with `window`, keeping its place for later.
    const auto enter = [&](Window window) {
        Window root, child;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        XGetGeometry(display_, window, &root, &x, &y, &width, &height, &border, &depth);
        XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child);
        windowed_.push_back(Place{window, x, y, width, height});
        XChangeProperty(display_, window, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&fullscreen), 1);
        XMoveResizeWindow(display_, window, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    };
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MapNotify) {
            // A window that is mapped asking for full screen gets it.
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const Window window = event.xmap.window;
            bool wants = false;
            if (XGetWindowProperty(display_, window, state, 0, 16, False, XA_ATOM, &type, &format, &count, &after,
                                   &data) == Success &&
                data) {
                for (unsigned long i = 0; i < count; ++i) wants = wants || reinterpret_cast<Atom*>(data)[i] == fullscreen;
                XFree(data);
            }
            bool known = false;
            for (const Place& place : windowed_) known = known || place.window == window;
            if (wants && !known) enter(window);
            XFlush(display_);
            continue;
        }
        if (event.type != ClientMessage || event.xclient.message_type != state) continue;
        if (static_cast<Atom>(event.xclient.data.l[1]) != fullscreen &&
            static_cast<Atom>(event.xclient.data.l[2]) != fullscreen)
            continue;
        const Window window = event.xclient.window;
        auto found = windowed_.begin();
        while (found != windowed_.end() && found->window != window) ++found;
        const bool isFull = found != windowed_.end();
        const long action = event.xclient.data.l[0];  // 0 remove, 1 add, 2 toggle
        const bool wantFull = action == 2 ? !isFull : action == 1;
        if (wantFull && !isFull) {
            enter(window);
        } else if (!wantFull && isFull) {
            const Place place = *found;
            windowed_.erase(found);
            XDeleteProperty(display_, window, state);
            XMoveResizeWindow(display_, window, place.x, place.y, place.width, place.height);
        }
        XFlush(display_);
    }
}

}  // namespace xvfb
