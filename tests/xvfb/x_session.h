// A private X server (Xvfb) for end-to-end tests of the real-window build:
// starts it, types into it with the X test extension, reads back its pixels,
// and closes windows the way a window manager does.
#pragma once

#include "support/child_process.h"
#include "support/png_image.h"

#include <string>
#include <vector>

struct _XDisplay;

namespace xvfb {

// Xlib's own types, without Xlib's macros (they clash with other headers).
using KeySym = unsigned long;
using Window = unsigned long;

class XSession {
public:
    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession();

    bool Start(int width, int height, std::string* error);
    const std::string& DisplayName() const { return name_; }

    bool Capture(int x, int y, int width, int height, test_support::RgbImage* image);
    void MovePointer(int x, int y);
    void Press(KeySym key);
    void Release(KeySym key);
    void Tap(KeySym key);
    // The top-level window titled `title`, or 0.
    Window FindWindow(const std::string& title);
    // Asks the window to close, as a window manager's close button does.
    bool RequestClose(Window window);
    // Plays the one part of a window manager the tests need: a window that
    // asks for full screen (_NET_WM_STATE), or is shown asking for it, covers
    // the screen, and gets its place back when it asks to leave. Serves what
    // arrived by now.
    void ServeFullScreenRequests();
    // Presses `key` with Alt held.
    void AltTap(KeySym key);

private:
    void Key(KeySym key, bool down);
    test_support::ChildProcess server_;
    std::string name_;
    _XDisplay* display_ = nullptr;
    int width_ = 0, height_ = 0;
    bool watching_ = false;
    struct Place {
        Window window;
        int x, y;
        unsigned width, height;
    };
    std::vector<Place> windowed_;  // where full-screen windows were before
};

}  // namespace xvfb
