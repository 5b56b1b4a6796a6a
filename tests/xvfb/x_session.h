// A private X server (Xvfb) for end-to-end tests of the real-window build:
// starts it on a display number the server itself finds free (so test runs
// side by side never meet), with one screen or several, with a real window
// manager (openbox) or none, types into it with the X test extension, reads
// back its pixels and windows' places, closes windows the way a window
// manager does, and takes the display away from its clients.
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

enum class WindowManager { Absent, Openbox };

// Where a window is on the screen.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

struct ScreenSize {
    int width = 0, height = 0;
    int depth = 24;  // of the screen's default visual (8: palette indices)
};

class XSession {
public:
    XSession() = default;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession();

    // With a window manager, returns once it manages the screen. `depth`:
    // of the screen's default visual (8: palette indices).
    bool Start(int width, int height, std::string* error, WindowManager manager = WindowManager::Absent,
               int depth = 24);
    // Screens 0, 1... of these sizes. The session is about screen `screen`:
    // its window manager manages it, and what follows looks at it and types
    // into it.
    bool Start(const std::vector<ScreenSize>& screens, int screen, std::string* error,
               WindowManager manager = WindowManager::Absent);
    // The session's screen as DISPLAY names it: ":N", or ":N.S" for a screen S other than 0.
    const std::string& DisplayName() const { return name_; }

    // The screen's pixels as the display shows them: through the installed
    // colour map on a visual of palette indices; channels of fewer than 8
    // bits widened by repeating their bits, as 5 bits 0b10110 give 0b10110101.
    bool Capture(int x, int y, int width, int height, test_support::RgbImage* image);
    void MovePointer(int x, int y);
    void Press(KeySym key);
    void Release(KeySym key);
    void Tap(KeySym key);
    // The top-level window titled `title`, or 0.
    Window FindWindow(const std::string& title);
    // The window's place on the screen; false when it has gone.
    bool WindowGeometry(Window window, Geometry* geometry);
    // Asks the window to close, as a window manager's close button does.
    bool RequestClose(Window window);
    // Presses `key` with Alt held.
    void AltTap(KeySym key);
    // Cuts the connection of the client that made `window`, as xkill does.
    bool KillClient(Window window);
    // Ends the server under its clients (SIGTERM); the session then looks at nothing.
    void EndServer();

private:
    void Key(KeySym key, bool down);
    bool StartServer(const std::vector<ScreenSize>& screens, std::string* number, std::string* error);
    bool StartOpenbox(std::string* error);
    test_support::ChildProcess server_;
    test_support::ChildProcess manager_;
    std::string managerHome_;  // openbox's home, config and cache: none of the developer's
    std::string name_;
    _XDisplay* display_ = nullptr;
    int screen_ = 0;
    unsigned long root_ = 0;  // the session's screen's
};

}  // namespace xvfb
