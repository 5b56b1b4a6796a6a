/*
 * Takes the X11 display, window and visual out of SDL's window info and answers questions about
 * them, so callers can choose a way to show pixels. Of fills the Parts once, and the pixel-layout
 * checks, Describe and the lazily made colours read that snapshot. The two functions at the end
 * ask about the default screen over a connection of their own, since they take no SDL window.
 */
#include "host/sdl/x11/x_window_parts.h"

#include "core/environment.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace plat::host {

std::unique_ptr<XWindow> XWindow::Of(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the caller's version from the struct to know its layout, so this must be set
    // before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto parts = std::make_unique<Parts>();
    parts->display = info.info.x11.display;
    parts->window = info.info.x11.window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(parts->display, parts->window, &attributes)) return nullptr;
    parts->visual = attributes.visual;
    parts->depth = attributes.depth;
    parts->visualClass = attributes.visual->c_class;
    parts->cells = attributes.visual->map_entries;
    return std::unique_ptr<XWindow>(new XWindow(std::move(parts)));
}

XWindow::XWindow(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// Defined here, where Parts is a complete type, because unique_ptr needs that to delete it.
XWindow::~XWindow() = default;

bool XWindow::Indexed() const {
    const int c = parts_->visualClass;
    return c == PseudoColor || c == GrayScale || c == StaticColor || c == StaticGray;
}

bool XWindow::Xrgb() const {
    const Visual* v = parts_->visual;
    return parts_->depth == 24 && (parts_->visualClass == TrueColor || parts_->visualClass == DirectColor) &&
           v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
}

std::string XWindow::Describe() const {
    static const char* const kClasses[] = {"StaticGray",  "GrayScale", "StaticColor",
                                           "PseudoColor", "TrueColor", "DirectColor"};
    const int c = parts_->visualClass;
    // The names stand in the order of X's class numbers, 0 to 5: depth 8 and class 3 give "8-bit
    // PseudoColor".
    return std::to_string(parts_->depth) + "-bit " + (c >= 0 && c < 6 ? kClasses[c] : "unknown");
}

bool XWindow::MapWithin(int timeoutMs) {
    // A window manager maps a window it was asked for within a few
    // milliseconds; one that dropped the request is asked again.
    constexpr auto kAskAgain = std::chrono::milliseconds(100);
    constexpr auto kLookEvery = std::chrono::milliseconds(2);
    Display* display = parts_->display;
    const auto mapped = [&] {
        // A round trip: what was asked before it has reached the server.
        XWindowAttributes attributes;
        // IsUnviewable, a mapped window with an unmapped ancestor, counts as mapped too.
        return XGetWindowAttributes(display, parts_->window, &attributes) && attributes.map_state != IsUnmapped;
    };
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    // Each round sends one map request and looks for 100 ms before the next; a 250 ms timeout
    // sends them at about 0, 100 and 200 ms. The deadline is tested after the look, so a window
    // mapped at the last moment still returns true.
    for (auto asked = start;; asked += kAskAgain) {
        XMapRaised(display, parts_->window);
        while (std::chrono::steady_clock::now() < asked + kAskAgain) {
            if (mapped()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(kLookEvery);
        }
    }
}

XColors& XWindow::Parts::Colors() {
    if (!colors) colors = std::make_unique<XColors>(display, window, visual, visualClass, cells);
    return *colors;
}

namespace {

struct DefaultVisual {
    int depth = 0;
    std::string indexedId;
};

// Asked once: the server's screens do not change.
const DefaultVisual& DefaultVisualOfDisplay() {
    static const DefaultVisual visual = [] {
        DefaultVisual found;
        Display* display = XOpenDisplay(env::Get(env::Variable::Display));
        // No display leaves depth 0 and an empty id, and the static keeps that answer for the rest
        // of the run.
        if (!display) return found;
        const int screen = DefaultScreen(display);
        found.depth = DefaultDepth(display, screen);
        const Visual* v = DefaultVisual(display, screen);
        if (v->c_class == PseudoColor || v->c_class == GrayScale || v->c_class == StaticColor ||
            v->c_class == StaticGray) {
            found.indexedId = std::to_string(XVisualIDFromVisual(const_cast<Visual*>(v)));
        }
        XCloseDisplay(display);
        return found;
    }();
    return visual;
}

}  // namespace

int XDisplayDepth() { return DefaultVisualOfDisplay().depth; }

std::string XIndexedDefaultVisual() { return DefaultVisualOfDisplay().indexedId; }

}  // namespace plat::host
