#include "host/sdl/sdl_windows.h"

#include "core/environment.h"
#include "core/player_options.h"
#include "host/sdl/x_window_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat::host {
namespace {

constexpr int kMaxScale = 16;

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
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(top.icon.data()), top.iconSize,
                                                           top.iconSize, 32, top.iconSize * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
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
    if (x11) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    // Elsewhere than on X11 the renderer presenter, which keeps its own copy
    // of the picture: a compositor resizes the window as it likes (a tiling
    // one at once), and the picture must outlive the surface that goes.
    const bool renderer = (present && std::strcmp(present, "renderer") == 0) || !x11;
    host.presenter = renderer ? CreateRendererPresenter(window) : CreateSurfacePresenter(window);
    if (fullscreen_) EnterFullScreen(host);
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
    // A window's first frame is drawn whole.
    if (host.presenter->Present(screen, windowRect, changes) && !host.framed) {
        host.framed = true;
        host.refreshDue = false;
    }
}

void SdlWindows::Refresh(uint32_t windowId) {
    for (auto& [id, host] : windows_) {
        if (SDL_GetWindowID(host.window) != windowId) continue;
        if (host.framed) {
            host.presenter->Refresh();
        } else {
            host.refreshDue = true;
        }
    }
}

void SdlWindows::RefreshPutOff() {
    for (auto& [id, host] : windows_) {
        if (!host.refreshDue) continue;
        host.refreshDue = false;
        host.presenter->Refresh();
    }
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
    host.presenter->WindowChanging();  // first: it keeps the picture of the surface going away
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
    host.presenter->WindowChanging();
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
    if (host.window) SDL_DestroyWindow(host.window);
    host.window = nullptr;
}

}  // namespace plat::host
