// The real-window backend's windows: one borderless SDL window for each
// visible top-level window, placed on the host desktop at one whole-number
// scale, and the switch between the window and full screen.
//
// LIMITATIONS: one scale for every window, chosen with the first one shown
// and kept: CORVANEL_SCALE's, else the player's, else the largest at which
// it fits the usable desktop; a window enlarged by a scale the program's
// desktop does not reflect is moved back onto the usable desktop where it
// would stick out. Full screen is the window manager's or the compositor's
// to grant; on X11 with none that does it (x_window_manager.h) the window
// covers the screen itself, and one line on stderr says so. Scales are in
// the desktop's units: on a Wayland output of scale 2 the window's buffer has
// twice its size in pixels and the picture is enlarged by a whole number of
// those (SDL 2.26 knows whole output scales only: on a fractional one the
// compositor resizes the buffer itself). Under Wayland the compositor
// places the window: it may tile it, and the position asked for goes unheard.
// CONFIGURATION: the player's options (full screen, window scale), read at
// start; each switch saves the full-screen choice. CORVANEL_SCALE, read by
// the backend, is passed in. CORVANEL_PRESENT=renderer presents through an
// SDL renderer instead of the window's own surface (sdl_presenter.h).
// DEPENDENCIES: SDL2's video subsystem, started by the caller; Xlib through
// x_window_manager.h.
#pragma once

#include "host/backend.h"
#include "host/sdl/sdl_presenter.h"

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>

namespace plat::host {

class SdlWindows {
public:
    // `fixedScale`: CORVANEL_SCALE, or 0.
    explicit SdlWindows(int fixedScale);
    ~SdlWindows();
    SdlWindows(const SdlWindows&) = delete;
    SdlWindows& operator=(const SdlWindows&) = delete;

    // The program's desktop is the host's divided by this.
    int DesktopScale() const { return fixedScale_ ? fixedScale_ : 1; }

    void Show(const TopLevelWindow& top);
    void Hide(uintptr_t id);
    void Present(uintptr_t id, const PixelView& screen, const RECT& windowRect, const ScreenChanges& changes);
    // Shows SDL's window `windowId` again whole: it lost its contents or
    // changed size. Before the window's first frame this waits for
    // RefreshPutOff(): the first frame, which comes first as a rule, is drawn
    // whole and makes it needless.
    void Refresh(uint32_t windowId);
    // The refreshes put off above, of windows still without a frame (black
    // until it comes); for the backend to call before it blocks.
    void RefreshPutOff();
    // Between the window and full screen, for every window.
    void ToggleFullScreen();

    bool Empty() const { return windows_.empty(); }
    // A window to own a message box; null when there is none.
    SDL_Window* Any() const { return windows_.empty() ? nullptr : windows_.begin()->second.window; }

private:
    struct HostWindow {
        SDL_Window* window = nullptr;
        std::unique_ptr<SdlPresenter> presenter;
        SDL_Rect windowed{};    // its place out of full screen
        bool covering = false;  // full screen as a borderless window over the whole screen
        bool framed = false;      // a frame was presented
        bool refreshDue = false;  // a refresh put off until the backend blocks
    };

    int ChosenScale(const RECT& rect) const;
    SDL_Rect HostPlace(const RECT& rect) const;
    void EnterFullScreen(HostWindow& host);
    void LeaveFullScreen(HostWindow& host);
    static void Destroy(HostWindow& host);

    const int fixedScale_;
    int windowScale_ = 0;  // chosen with the first window shown, then kept
    bool fullscreen_;
    bool saidCovering_ = false;
    std::map<uintptr_t, HostWindow> windows_;
};

}  // namespace plat::host
