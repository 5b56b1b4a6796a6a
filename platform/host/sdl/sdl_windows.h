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
// SDL renderer on X11 too (sdl_presenter.h); on a visual of palette indices,
// which SDL's renderers cannot draw on, one line says so and the X server
// is drawn on directly.
// DEPENDENCIES: SDL2's video subsystem, started by the caller; Xlib through
// x_window_manager.h.
#pragma once

#include "host/backend.h"
#include "host/sdl/sdl_presenter.h"
#include "host/sdl/x11/x_window.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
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
    // Shows SDL's window `windowId` again whole, from the virtual screen as
    // it is: it lost its contents or changed size. Its next present then
    // holds the whole window, so nothing the screen held only for a moment
    // stays on it. Before the window's first frame this waits for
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
    // The ways a window's picture reaches the display (sdl_presenter.h).
    enum class Path { Unchosen, Renderer, XScreen, XImage, Surface, None };
    // What a path that failed failed on: it is tried again once any differs.
    struct Refusal {
        bool refused = false;
        int sharedId = -1;
        PixelFormat format = PixelFormat::Xrgb8888;
        RECT windowRect{};
        int width = 0, height = 0;  // of the host window
    };
    struct HostWindow {
        SDL_Window* window = nullptr;
        std::unique_ptr<XWindow> x;  // null off X11
        Path path = Path::Unchosen;
        std::unique_ptr<SdlPresenter> presenter;
        bool rendererWanted = false;
        bool rendererRefused = false;
        Refusal xScreenRefused;
        bool nothingServes = false;
        bool saidNone = false;
        RECT presented{};         // the window's rectangle on the screen when last presented; empty before
        SDL_Rect windowed{};      // its place out of full screen
        bool covering = false;    // full screen as a borderless window over the whole screen
        bool refreshDue = false;  // a refresh put off until the backend blocks
    };

    Path PathFor(HostWindow& host, const PixelView& screen, const RECT& windowRect) const;
    // Has `show` draw the window, on the path that serves it, another when one fails.
    void Draw(HostWindow& host, const PixelView& screen, const RECT& windowRect,
              const std::function<bool(SdlPresenter&)>& show);
    static void MakeRendererPresenter(HostWindow& host);
    static void Refuse(HostWindow& host, Path path, const PixelView& screen, const RECT& windowRect);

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
