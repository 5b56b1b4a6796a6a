// The boundary between the platform layer and the host it runs on. The
// window, GDI and DirectDraw services above it never change; a backend only
// waits, tells the time, describes the display, presents pixels and shows a
// message box. `headless/`, `sdl/` and `web/` implement it; the build's table
// (backend_table.h) lists its own, start/host_start.h starts one.
// What a backend's events become, and what a script or a recording adds to
// them, is user/host_input.h's business, the same for every backend.
#pragma once

#include "core/pixels.h"
#include "core/screen_changes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat::host {

struct DisplayMode {
    int width = 1920;
    int height = 1080;
    int bitsPerPixel = 32;
};

enum class EventKind {
    KeyDown = 0,     // virtualKey went down (repeat: an auto-repeat while held)
    KeyUp = 1,       // virtualKey went up
    Close = 2,       // the user closes the window (Alt+F4, the window manager)
    FocusLost = 3,   // the host window lost the keyboard: every held key is released
    Screenshot = 4,  // the player asks for a picture of the frame window (F12)
};

struct HostEvent {
    EventKind kind = EventKind::Close;
    int virtualKey = 0;
    bool repeat = false;
};

// What the host shows for a visible top-level window.
struct TopLevelWindow {
    uintptr_t id = 0;
    std::string title;
    RECT rect{};                 // in virtual-screen coordinates
    std::vector<uint32_t> icon;  // 0xAARRGGBB, iconSize x iconSize, or empty
    int iconSize = 0;
};

constexpr uint64_t kNoDeadline = UINT64_MAX;

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;

    // Connects to the host display. False, with the reason, when there is no
    // display to talk to: DirectDraw then cannot create a device.
    virtual bool OpenDisplay(std::string* reason) = 0;
    // Size and depth of the host display; the virtual screen starts so.
    virtual DisplayMode HostDisplayMode() = 0;

    // Milliseconds on a monotonic clock that starts near 0.
    virtual uint64_t NowMs() = 0;
    // Blocks until a host event arrives (true), the clock reaches the
    // deadline or a stop signal comes (core/stop_signals.h) (false). Never spins.
    virtual bool WaitEvent(uint64_t deadlineMs, HostEvent* event) = 0;

    // A top-level window became visible or changed; it went away.
    virtual void ShowTopLevel(const TopLevelWindow& window) = 0;
    virtual void HideTopLevel(uintptr_t id) = 0;
    // Shows what changed of a top-level window at `windowRect` on the
    // virtual screen: `changes` is in the window's own coordinates, never
    // empty, and all there is to show (core/virtual_screen.h). A window
    // just shown has all of itself in it; one whose rectangle is not where
    // the presenter last drew it, the presenter draws whole.
    virtual void Present(uintptr_t id, const PixelView& screen, const RECT& windowRect,
                         const ScreenChanges& changes) = 0;

    // Shows a message box and waits until the user closes it.
    virtual void ShowMessageBox(const char* caption, const char* text) = 0;
};

// The backend StartHost (start/host_start.h) started. Before any start, for
// code that calls the Windows API alone (the tests shared with Windows), a
// headless host with no input.
Backend& Host();

// For a backend whose display went away under the program (the server ended,
// or it cut the program's connection): ends the run at once with status 1,
// `line` on stderr and the recording finished whole, without exit handlers
// or destructors, which would talk to the display again. Never returns.
[[noreturn]] void EndForLostDisplay(const std::string& line);

}  // namespace plat::host
