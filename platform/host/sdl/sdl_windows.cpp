#include "host/sdl/sdl_windows.h"

#include "core/environment.h"
#include "core/player_options.h"
#include "core/region.h"
#include "core/shortcuts.h"
#include "core/virtual_screen.h"
#include "host/sdl/picture_scaling.h"
#include "host/sdl/renderer_presenter.h"
#include "host/sdl/surface_presenter.h"
#include "host/sdl/x11/x_presenters.h"
#include "host/sdl/x11/x_window_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat::host {
namespace {

constexpr int kMaxScale = 16;
// How long a window manager may take to show a new window; a loaded
// machine's takes a second or two.
constexpr int kMapWaitMs = 20000;

SDL_Rect UsableBounds() {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) usable = SDL_Rect{0, 0, desktop.w, desktop.h};
    }
    return usable;
}

// The largest whole scale at which the window fits the usable desktop.
int LargestScaleThatFits(const RECT& rect) {
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return 1;
    const SDL_Rect usable = UsableBounds();
    return std::clamp(std::min(usable.w / width, usable.h / height), 1, kMaxScale);
}

void SetIcon(SDL_Window* window, const TopLevelWindow& top) {
    if (top.icon.empty() || top.iconSize <= 0) return;
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(top.icon.data()), top.iconSize, top.iconSize, 32,
                                           top.iconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

SdlWindows::SdlWindows(int fixedScale) : fixedScale_(fixedScale), fullscreen_(CurrentPlayerOptions().fullscreen) {}

SdlWindows::~SdlWindows() {
    for (auto& [id, window] : windows_) Destroy(window);
}

void SdlWindows::Show(const TopLevelWindow& top) {
    if (windowScale_ == 0) windowScale_ = ChosenScale(top.rect);
    const SDL_Rect place = HostPlace(top.rect);
    auto found = windows_.find(top.id);
    if (found != windows_.end()) {
        HostWindow& host = found->second;
        SDL_SetWindowTitle(host.window, top.title.c_str());
        host.windowed = place;
        if (host.covering) return;  // takes its place when full screen ends
        SDL_SetWindowPosition(host.window, place.x, place.y);
        SDL_SetWindowSize(host.window, place.w, place.h);
        return;
    }
    // X11 gives a window a surface of its own, which the surface presenter
    // draws in directly. Wayland has none: SDL would make it on a renderer,
    // and turning that off leaves the window without a buffer, which the
    // compositor never maps.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver && std::strcmp(driver, "x11") == 0;
    if (x11) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // On a screen of palette indices, for which SDL names no format, a
        // window of them, whose colour map holds the game's palette
        // (x11/x_colors.h).
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.format == SDL_PIXELFORMAT_UNKNOWN) {
            const std::string indexed = XIndexedDefaultVisual();
            if (!indexed.empty()) SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, indexed.c_str());
        }
    }
    // Hidden until placed: full screen is decided by who is there to do it.
    // High density: on an output of scale 2 a Wayland window's buffer has
    // twice its size in pixels, and the presenter scales the picture by a
    // whole number of those; without it the compositor would enlarge a
    // buffer of the window's size itself, by its own rules. X11 ignores it.
    SDL_Window* window = SDL_CreateWindow(top.title.c_str(), place.x, place.y, place.w, place.h,
                                          SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "sdl: cannot create a window: %s\n", SDL_GetError());
        return;
    }
    SetIcon(window, top);
    const char* present = env::Get(env::Variable::Present);
    HostWindow host;
    host.window = window;
    host.windowed = place;
    host.x = XWindow::Of(window);
    // Elsewhere than on X11 the renderer presenter, whose texture outlives
    // the window's buffers: a compositor resizes the window as it likes (a
    // tiling one at once). Made before the window is shown, so that a
    // compositor maps it with its first buffer.
    host.rendererWanted = (present && std::strcmp(present, "renderer") == 0) || !host.x;
    // SDL's software renderer would draw on a visual of palette indices
    // through colours of its own the window does not show.
    if (host.rendererWanted && host.x && host.x->Indexed()) {
        Refuse(host, Path::Renderer, PixelView{}, RECT{});
    } else if (host.rendererWanted) {
        MakeRendererPresenter(host);
        host.path = Path::Renderer;
        if (!host.presenter) Refuse(host, Path::Renderer, PixelView{}, RECT{});
    }
    if (fullscreen_) EnterFullScreen(host);
    // Mapped here first: SDL's own map waits for ever for a window manager
    // that dropped the request (x11/x_window.h).
    if (host.x && !host.x->MapWithin(kMapWaitMs)) {
        EndForLostDisplay("sdl: the window manager did not show the window in " + std::to_string(kMapWaitMs / 1000) +
                          " s");
    }
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    windows_[top.id] = std::move(host);
}

void SdlWindows::Hide(uintptr_t id) {
    auto found = windows_.find(id);
    if (found == windows_.end()) return;
    Destroy(found->second);
    windows_.erase(found);
}

void SdlWindows::Present(uintptr_t id, const PixelView& screen, const RECT& windowRect, const ScreenChanges& changes) {
    auto found = windows_.find(id);
    if (found == windows_.end()) return;
    HostWindow& host = found->second;
    // A window's first frame is drawn whole: a refresh put off is needless.
    host.presented = windowRect;
    host.refreshDue = false;
    Draw(host, screen, windowRect,
         [&](SdlPresenter& presenter) { return presenter.Present(screen, windowRect, changes); });
}

void SdlWindows::Refresh(uint32_t windowId) {
    VirtualScreen& virtualScreen = VirtualScreen::Get();
    const PixelView screen = virtualScreen.View();
    for (auto& [id, host] : windows_) {
        if (SDL_GetWindowID(host.window) != windowId) continue;
        if (RectEmpty(host.presented)) {
            host.refreshDue = true;
            continue;
        }
        const RECT windowRect = host.presented;
        Draw(host, screen, windowRect, [&](SdlPresenter& presenter) { return presenter.Redraw(screen, windowRect); });
        virtualScreen.ForgetPresented(windowRect);
    }
}

// Still without a frame: black until it comes.
void SdlWindows::RefreshPutOff() {
    const PixelView screen = VirtualScreen::Get().View();
    for (auto& [id, host] : windows_) {
        if (!host.refreshDue) continue;
        host.refreshDue = false;
        Draw(host, screen, RECT{}, [&](SdlPresenter& presenter) { return presenter.Redraw(screen, RECT{}); });
    }
}

// The first that serves of: the renderer where it is wanted; on X11 the
// server reading the screen itself for an unscaled window whose visual
// stores pixels as the screen does; an X image on a visual of palette
// indices; the window's surface.
SdlWindows::Path SdlWindows::PathFor(HostWindow& host, const PixelView& screen, const RECT& windowRect) const {
    if (host.rendererWanted && !host.rendererRefused) return Path::Renderer;
    if (!host.x || host.nothingServes) return Path::None;
    // Nothing presented yet: the server clears the window, and SDL makes no
    // surface the window may never need.
    if (RectEmpty(windowRect)) return Path::XScreen;
    int width = 0, height = 0;
    SDL_GetWindowSize(host.window, &width, &height);
    const Refusal& refused = host.xScreenRefused;
    const bool triedAlike = refused.refused && refused.sharedId == screen.sharedId && refused.format == screen.format &&
                            SameRect(refused.windowRect, windowRect) && refused.width == width &&
                            refused.height == height;
    // Plain (core/shortcuts.h), the server never reads the screen itself.
    const bool unscaled =
        width == windowRect.right - windowRect.left && height == windowRect.bottom - windowRect.top && TakeShortcuts();
    const bool sameLayout = screen.format == PixelFormat::Xrgb8888 ? host.x->Xrgb() : host.x->Indexed();
    if (unscaled && sameLayout && !triedAlike) return Path::XScreen;
    return host.x->Indexed() ? Path::XImage : Path::Surface;
}

void SdlWindows::Draw(HostWindow& host, const PixelView& screen, const RECT& windowRect,
                      const std::function<bool(SdlPresenter&)>& show) {
    for (;;) {
        const Path path = PathFor(host, screen, windowRect);
        if (path != host.path) {
            host.presenter.reset();
            host.path = path;
            switch (path) {
                case Path::Renderer:
                    MakeRendererPresenter(host);
                    break;
                case Path::XScreen:
                    host.presenter = CreateXScreenPresenter(*host.x);
                    break;
                case Path::XImage:
                    host.presenter = CreateXImagePresenter(*host.x);
                    break;
                case Path::Surface:
                    host.presenter = CreateSurfacePresenter(host.window);
                    break;
                case Path::Unchosen:
                case Path::None:
                    break;
            }
        }
        if (path == Path::None) {
            if (!host.saidNone) {
                std::fprintf(stderr, "sdl: nothing can show a picture on this display%s: the window stays black\n",
                             host.x ? (" (a " + host.x->Describe() + " visual)").c_str() : "");
                host.saidNone = true;
            }
            return;
        }
        if (host.presenter && show(*host.presenter)) return;
        // The surface can be had again with the next frame.
        if (path == Path::Surface) return;
        Refuse(host, path, screen, windowRect);
    }
}

// SDL makes the window's X window anew for an OpenGL renderer: the map and
// the X presenters, should the renderer be refused, need the new one.
void SdlWindows::MakeRendererPresenter(HostWindow& host) {
    host.presenter = CreateRendererPresenter(host.window);
    if (host.x) host.x = XWindow::Of(host.window);
}

// The path is not tried again: the renderer and the X image never, the X
// server reading the screen not until the screen or the window changes.
void SdlWindows::Refuse(HostWindow& host, Path path, const PixelView& screen, const RECT& windowRect) {
    switch (path) {
        case Path::Renderer:
            if (host.x && !host.rendererRefused) {
                std::fprintf(stderr,
                             "sdl: no SDL renderer draws on this display's %s visual: drawing on the X "
                             "server directly\n",
                             host.x->Describe().c_str());
            }
            host.rendererRefused = true;
            break;
        case Path::XScreen: {
            Refusal& refused = host.xScreenRefused;
            refused.refused = true;
            refused.sharedId = screen.sharedId;
            refused.format = screen.format;
            refused.windowRect = windowRect;
            SDL_GetWindowSize(host.window, &refused.width, &refused.height);
            break;
        }
        case Path::XImage:
            // None other draws on a visual of palette indices.
            host.nothingServes = true;
            break;
        case Path::Surface:
        case Path::Unchosen:
        case Path::None:
            break;
    }
    host.presenter.reset();
    host.path = Path::Unchosen;
}

// On the display the window is on. The picture is redrawn whole when the
// window's new size arrives.
void SdlWindows::ToggleFullScreen() {
    fullscreen_ = !fullscreen_;
    for (auto& [id, host] : windows_) {
        if (fullscreen_) {
            EnterFullScreen(host);
        } else {
            LeaveFullScreen(host);
        }
    }
    PlayerOptions options = CurrentPlayerOptions();
    options.fullscreen = fullscreen_;
    PlayerChangedOptions(options);
}

// Through the window manager where there is one that does it; without one,
// SDL's request would go unanswered (the window keeping its size while SDL
// takes it for the screen's), so the window itself covers the screen, which
// nothing else manages then.
void SdlWindows::EnterFullScreen(HostWindow& host) {
    if (WindowManagerTakesFullScreen(host.window)) {
        SDL_SetWindowFullscreen(host.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    if (!saidCovering_) {
        std::fprintf(stderr, "sdl: no window manager takes windows to full screen: the window covers the screen\n");
        saidCovering_ = true;
    }
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(host.window)), &screen) != 0) return;
    host.covering = true;
    SDL_SetWindowPosition(host.window, screen.x, screen.y);
    SDL_SetWindowSize(host.window, screen.w, screen.h);
    SDL_RaiseWindow(host.window);
}

void SdlWindows::LeaveFullScreen(HostWindow& host) {
    if (!host.covering) {
        SDL_SetWindowFullscreen(host.window, 0);
        return;
    }
    host.covering = false;
    SDL_SetWindowSize(host.window, host.windowed.w, host.windowed.h);
    SDL_SetWindowPosition(host.window, host.windowed.x, host.windowed.y);
}

// CORVANEL_SCALE first (tests), then the player's choice, else the largest that fits.
int SdlWindows::ChosenScale(const RECT& rect) const {
    if (fixedScale_) return fixedScale_;
    const int chosen = CurrentPlayerOptions().windowScale;
    if (chosen >= 1) return std::min(chosen, kMaxScale);
    return LargestScaleThatFits(rect);
}

// Where a window of the virtual screen goes on the host desktop. Enlarged by
// a chosen scale that the program's desktop does not reflect, it is moved
// back onto the usable desktop where it would stick out.
SDL_Rect SdlWindows::HostPlace(const RECT& rect) const {
    SDL_Rect place{rect.left * DesktopScale(), rect.top * DesktopScale(), (rect.right - rect.left) * windowScale_,
                   (rect.bottom - rect.top) * windowScale_};
    if (windowScale_ != DesktopScale()) {
        const SDL_Rect usable = UsableBounds();
        place.x = std::max(usable.x, std::min(place.x, usable.x + usable.w - place.w));
        place.y = std::max(usable.y, std::min(place.y, usable.y + usable.h - place.h));
    }
    return place;
}

void SdlWindows::Destroy(HostWindow& host) {
    host.presenter.reset();
    host.x.reset();
    if (host.window) SDL_DestroyWindow(host.window);
    host.window = nullptr;
}

}  // namespace plat::host
