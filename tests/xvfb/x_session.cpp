#include "xvfb/x_session.h"

#include <X11/Xlib.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

namespace xvfb {
namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A window that goes away while a test looks at it is an error the test
// sees in the answer, not the end of the test program.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Counts the zero bits below a channel's mask, which is how far a masked pixel must move down:
// 0xff00 gives 8. An empty mask gives 0 instead of looping for ever.
int ShiftOf(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A channel of `mask` in `pixel`, widened to 8 bits by repeating its bits.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
    const int shift = ShiftOf(mask);
    int bits = 0;
    for (unsigned long m = mask >> shift; m & 1; m >>= 1) ++bits;
    if (bits == 0) return 0;
    const unsigned value = static_cast<unsigned>((pixel & mask) >> shift);
    if (bits >= 8) return static_cast<uint8_t>(value >> (bits - 8));
    unsigned wide = 0;
    for (int filled = 0; filled < 8; filled += bits) wide = (wide << bits) | value;
    return static_cast<uint8_t>(wide >> (((8 + bits - 1) / bits) * bits - 8));
}

}  // namespace

XSession::~XSession() {
    // The order matters: openbox is a client of the server and uses its home, so it ends before
    // both. The connection is closed while the server still runs, because Xlib ends the whole
    // program when it finds a connection broken.
    manager_.Stop();
    if (!managerHome_.empty()) std::filesystem::remove_all(managerHome_);
    if (display_) XCloseDisplay(display_);
    // Stopped, Xvfb removes its lock files and sockets.
    server_.Stop();
}

bool XSession::Start(int width, int height, std::string* error, WindowManager manager, int depth) {
    return Start({ScreenSize{width, height, depth}}, 0, error, manager);
}

bool XSession::Start(const std::vector<ScreenSize>& screens, int screen, std::string* error, WindowManager manager) {
    std::string number;
    if (!StartServer(screens, &number, error)) return false;
    screen_ = screen;
    name_ = ":" + number + (screen ? "." + std::to_string(screen) : "");
    // The server names its display once it takes connections.
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) {
        *error = "cannot connect to the Xvfb at " + name_;
        return false;
    }
    XSetErrorHandler(IgnoreError);
    root_ = RootWindow(display_, screen_);
    return manager == WindowManager::Absent || StartOpenbox(error);
}

// Xvfb finds a free display number itself and writes it to a pipe
// (-displayfd): no other run, test or server on the machine takes the same.
bool XSession::StartServer(const std::vector<ScreenSize>& screens, std::string* number, std::string* error) {
    int ends[2];
    if (pipe(ends) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Only the server gets the end it writes to.
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> argv{"/usr/bin/Xvfb", "-displayfd", std::to_string(ends[1])};
    for (size_t i = 0; i < screens.size(); ++i) {
        argv.insert(argv.end(), {"-screen", std::to_string(i),
                                 std::to_string(screens[i].width) + "x" + std::to_string(screens[i].height) + "x" +
                                     std::to_string(screens[i].depth)});
    }
    argv.insert(argv.end(), {"-nolisten", "tcp", "-ac"});
    const bool started = server_.Start(argv, "", {}, error);
    close(ends[1]);
    // A loaded machine starts it slowly; one that cannot start it closes the pipe.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string said;
    while (started && said.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{ends[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
        char text[16];
        const ssize_t got = read(ends[0], text, sizeof text);
        if (got <= 0) break;
        said.append(text, static_cast<size_t>(got));
    }
    close(ends[0]);
    if (!started) return false;
    *number = said.substr(0, said.find('\n'));
    if (said.find('\n') == std::string::npos || number->empty() ||
        number->find_first_not_of("0123456789") != std::string::npos) {
        server_.Kill();
        *error = "Xvfb did not say which display it took";
        return false;
    }
    return true;
}

bool XSession::StartOpenbox(std::string* error) {
    if (!Exists("/usr/bin/openbox")) {
        *error = "openbox is missing: install openbox";
        return false;
    }
    char home[] = "/tmp/openbox-home-XXXXXX";
    if (!mkdtemp(home)) {
        *error = "cannot make a home for openbox";
        return false;
    }
    managerHome_ = home;
    // Its complaints (no menu file) are none of the test's business.
    if (!manager_.Start({"/bin/sh", "-c", "exec /usr/bin/openbox --sm-disable >/dev/null 2>&1"}, managerHome_,
                        {{"DISPLAY", name_},
                         {"HOME", managerHome_},
                         {"XDG_CONFIG_HOME", managerHome_ + "/config"},
                         {"XDG_CACHE_HOME", managerHome_ + "/cache"}},
                        error))
        return false;
    // It manages the screen once the root names its check window.
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    const auto named = [&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty(display_, root_, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                              &after, &data) == Success &&
                           data && count == 1;
        if (data) XFree(data);
        return found;
    };
    if (!manager_.WaitUntil(named, 10000, 25)) {
        *error = "openbox did not take the screen";
        return false;
    }
    // It names that window early in its start and drops what windows ask
    // until its start is over: a window mapped sooner is never shown, and a
    // program waiting for its map (SDL waits unbounded) waits forever. A
    // window of the session's own, asked again until openbox maps it, says
    // the start is over.
    const ::Window probe = XCreateSimpleWindow(display_, root_, 0, 0, 1, 1, 0, 0, 0);
    const auto mapped = [&] {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, probe, &attributes) && attributes.map_state == IsViewable) return true;
        XMapWindow(display_, probe);
        XFlush(display_);
        return false;
    };
    const bool ready = manager_.WaitUntil(mapped, 60000, 50);
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    if (ready) return true;
    *error = "openbox mapped no window in 60 s";
    return false;
}

bool XSession::Capture(int x, int y, int width, int height, test_support::RgbImage* image) {
    if (!display_) return false;
    XImage* shot = XGetImage(display_, root_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                             AllPlanes, ZPixmap);
    if (!shot) return false;
    image->width = width;
    image->height = height;
    image->rgb.resize(static_cast<size_t>(width) * height * 3);
    // A visual of palette indices: each pixel is what the installed map holds for it.
    const Visual* visual = DefaultVisual(display_, screen_);
    std::vector<XColor> map;
    if (visual->c_class != TrueColor && visual->c_class != DirectColor) {
        int count = 0;
        Colormap* installed = XListInstalledColormaps(display_, root_, &count);
        const Colormap shown = count > 0 ? installed[0] : DefaultColormap(display_, screen_);
        if (installed) XFree(installed);
        map.resize(static_cast<size_t>(std::min(visual->map_entries, 256)));
        for (size_t i = 0; i < map.size(); ++i) map[i].pixel = i;
        XQueryColors(display_, shown, map.data(), static_cast<int>(map.size()));
    }
    // Pixels of 32 bits in the machine's order, as Xvfb's are, are read in
    // place: a 3840 x 2160 screen pixel by pixel through XGetPixel takes seconds.
    const bool direct = shot->bits_per_pixel == 32 && shot->byte_order == LSBFirst;
    for (int row = 0; row < height; ++row) {
        const uint32_t* line =
            reinterpret_cast<const uint32_t*>(shot->data + static_cast<ptrdiff_t>(row) * shot->bytes_per_line);
        for (int col = 0; col < width; ++col) {
            const unsigned long p = direct ? line[col] : XGetPixel(shot, col, row);
            uint8_t* out = &image->rgb[(static_cast<size_t>(row) * width + col) * 3];
            if (!map.empty()) {
                const XColor& c = map[std::min<size_t>(p, map.size() - 1)];
                out[0] = static_cast<uint8_t>(c.red >> 8);
                out[1] = static_cast<uint8_t>(c.green >> 8);
                out[2] = static_cast<uint8_t>(c.blue >> 8);
                continue;
            }
            out[0] = Channel(p, shot->red_mask);
            out[1] = Channel(p, shot->green_mask);
            out[2] = Channel(p, shot->blue_mask);
        }
    }
    XDestroyImage(shot);
    return true;
}

void XSession::MovePointer(int x, int y) {
    if (!display_) return;
    XTestFakeMotionEvent(display_, screen_, x, y, CurrentTime);
    XFlush(display_);
}

void XSession::Key(KeySym key, bool down) {
    if (!display_) return;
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
    if (!display_) return 0;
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
    return search(root_);
}

bool XSession::WindowGeometry(Window window, Geometry* geometry) {
    if (!display_) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes)) return false;
    Window child = 0;
    if (!XTranslateCoordinates(display_, window, root_, 0, 0, &geometry->x, &geometry->y, &child)) return false;
    geometry->width = attributes.width;
    geometry->height = attributes.height;
    return true;
}

bool XSession::RequestClose(Window window) {
    if (!display_) return false;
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

bool XSession::KillClient(Window window) {
    if (!display_) return false;
    XKillClient(display_, window);
    XSync(display_, False);
    return true;
}

void XSession::EndServer() {
    manager_.Stop();
    // The session's own connection first: Xlib would end the test on its loss.
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    server_.Stop();
}

}  // namespace xvfb
