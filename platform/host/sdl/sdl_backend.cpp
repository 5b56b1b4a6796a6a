#include "host/sdl/sdl_backend.h"

#include "host/sdl/sdl_keys.h"
#include "host/sdl/sdl_presenter.h"
#include "host/sdl/video_driver.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

namespace plat::host {
namespace {

// CORVANEL_SCALE, or 0: the scale is chosen for the first window shown.
int FixedScale() {
    const char* fixed = std::getenv("CORVANEL_SCALE");
    if (!fixed) return 0;
    const int scale = std::atoi(fixed);
    if (scale >= 1 && scale <= 16) return scale;
    std::fprintf(stderr, "CORVANEL_SCALE: expected 1 to 16, got \"%s\"; choosing one\n", fixed);
    return 0;
}

class SdlBackend : public Backend {
public:
    SdlBackend() : start_(std::chrono::steady_clock::now()), fixedScale_(FixedScale()) {}

    ~SdlBackend() override {
        for (auto& [id, window] : windows_) DestroyHostWindow(window);
        windows_.clear();
        if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    const char* Name() const override { return "sdl"; }

    bool OpenDisplay(std::string* reason) override {
        if (!EnsureVideo()) {
            *reason = "no display: " + videoError_;
            return false;
        }
        return true;
    }

    DisplayMode HostDisplayMode() override {
        DisplayMode mode;
        SDL_DisplayMode desktop;
        if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &desktop) != 0) return mode;
        // A program that knows nothing of high densities sees a desktop the
        // size of the host's divided by a fixed scale.
        mode.width = desktop.w / DesktopScale();
        mode.height = desktop.h / DesktopScale();
        mode.bitsPerPixel = SDL_BYTESPERPIXEL(desktop.format) == 4 ? 32 : SDL_BITSPERPIXEL(desktop.format);
        return mode;
    }

    uint64_t NowMs() override {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start_)
                                         .count());
    }

    bool WaitEvent(uint64_t deadlineMs, HostEvent* event) override {
        if (!videoReady_) {
            // Without a display nothing can arrive; a wait for ever would hang.
            if (deadlineMs == kNoDeadline) {
                event->kind = EventKind::Close;
                return true;
            }
            std::this_thread::sleep_until(start_ + std::chrono::milliseconds(deadlineMs));
            return false;
        }
        for (;;) {
            SDL_Event e;
            int got;
            if (deadlineMs == kNoDeadline) {
                got = SDL_WaitEvent(&e);
            } else {
                const uint64_t now = NowMs();
                got = now >= deadlineMs ? SDL_PollEvent(&e)
                                        : SDL_WaitEventTimeout(&e, static_cast<int>(std::min<uint64_t>(
                                                                       deadlineMs - now, INT_MAX)));
            }
            if (!got) {
                if (deadlineMs != kNoDeadline && NowMs() >= deadlineMs) return false;
                continue;
            }
            if (Translate(e, event)) return true;
        }
    }

    void ShowTopLevel(const TopLevelWindow& top) override {
        if (!EnsureVideo()) return;
        if (windowScale_ == 0) windowScale_ = fixedScale_ ? fixedScale_ : LargestScaleThatFits(top.rect);
        const SDL_Rect place = HostPlace(top.rect);
        auto found = windows_.find(top.id);
        if (found != windows_.end()) {
            SDL_SetWindowTitle(found->second.window, top.title.c_str());
            SDL_SetWindowPosition(found->second.window, place.x, place.y);
            SDL_SetWindowSize(found->second.window, place.w, place.h);
            return;
        }
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Window* window = SDL_CreateWindow(top.title.c_str(), place.x, place.y, place.w, place.h,
                                              SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
        if (!window) {
            std::fprintf(stderr, "sdl: cannot create a window: %s\n", SDL_GetError());
            return;
        }
        SetIcon(window, top);
        SDL_RaiseWindow(window);
        const char* present = std::getenv("CORVANEL_PRESENT");
        HostWindow host;
        host.window = window;
        host.presenter = present && std::strcmp(present, "renderer") == 0
                             ? CreateRendererPresenter(window, windowScale_)
                             : CreateSurfacePresenter(window, windowScale_);
        windows_[top.id] = std::move(host);
    }

    void HideTopLevel(uintptr_t id) override {
        auto found = windows_.find(id);
        if (found == windows_.end()) return;
        DestroyHostWindow(found->second);
        windows_.erase(found);
    }

    void Present(uintptr_t id, const PixelView& screen, const RECT& windowRect, const RECT& changed) override {
        auto found = windows_.find(id);
        if (found == windows_.end()) return;
        found->second.presenter->Present(screen, windowRect, changed);
    }

    void ShowMessageBox(const char* caption, const char* text) override {
        SDL_Window* parent = windows_.empty() ? nullptr : windows_.begin()->second.window;
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, parent);
    }

private:
    struct HostWindow {
        SDL_Window* window = nullptr;
        std::unique_ptr<SdlPresenter> presenter;
    };

    bool EnsureVideo() {
        if (videoReady_ || videoTried_) return videoReady_;
        videoTried_ = true;
        // Closing the last window is the game's decision, not SDL's.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            videoError_ = SDL_GetError();
            return false;
        }
        videoReady_ = true;
        return true;
    }

    // Only a fixed scale shrinks the program's desktop: a chosen one depends
    // on a window that does not exist yet when the desktop is measured.
    int DesktopScale() const { return fixedScale_ ? fixedScale_ : 1; }

    static SDL_Rect UsableBounds() {
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
            SDL_DisplayMode desktop;
            if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) usable = SDL_Rect{0, 0, desktop.w, desktop.h};
        }
        return usable;
    }

    // The largest whole scale at which the window fits the usable desktop.
    static int LargestScaleThatFits(const RECT& rect) {
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        if (width <= 0 || height <= 0) return 1;
        const SDL_Rect usable = UsableBounds();
        return std::clamp(std::min(usable.w / width, usable.h / height), 1, 16);
    }

    // Where a window of the virtual screen goes on the host desktop. Enlarged
    // by a chosen scale that the program's desktop does not reflect, it is
    // moved back onto the usable desktop where it would stick out.
    SDL_Rect HostPlace(const RECT& rect) const {
        SDL_Rect place{rect.left * DesktopScale(), rect.top * DesktopScale(), (rect.right - rect.left) * windowScale_,
                       (rect.bottom - rect.top) * windowScale_};
        if (windowScale_ != DesktopScale()) {
            const SDL_Rect usable = UsableBounds();
            place.x = std::max(usable.x, std::min(place.x, usable.x + usable.w - place.w));
            place.y = std::max(usable.y, std::min(place.y, usable.y + usable.h - place.h));
        }
        return place;
    }

    static void SetIcon(SDL_Window* window, const TopLevelWindow& top) {
        if (top.icon.empty() || top.iconSize <= 0) return;
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(top.icon.data()), top.iconSize, top.iconSize, 32, top.iconSize * 4,
            SDL_PIXELFORMAT_ARGB8888);
        if (!icon) return;
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }

    static void DestroyHostWindow(HostWindow& host) {
        host.presenter.reset();
        if (host.window) SDL_DestroyWindow(host.window);
        host.window = nullptr;
    }

    bool Translate(const SDL_Event& e, HostEvent* event) {
        switch (e.type) {
            case SDL_QUIT:
                event->kind = EventKind::Close;
                return true;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        event->kind = EventKind::Close;
                        return true;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        event->kind = EventKind::FocusLost;
                        return true;
                    case SDL_WINDOWEVENT_EXPOSED:
                        for (auto& [id, host] : windows_) {
                            if (SDL_GetWindowID(host.window) == e.window.windowID) host.presenter->Refresh();
                        }
                        return false;
                    default:
                        return false;
                }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F4 && (e.key.keysym.mod & KMOD_ALT)) {
                    event->kind = EventKind::Close;
                    return true;
                }
                const int vk = VirtualKeyFromSdl(e.key.keysym.sym);
                if (vk == 0) return false;
                event->kind = e.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
                event->virtualKey = vk;
                event->repeat = e.key.repeat != 0;
                return true;
            }
            default:
                return false;
        }
    }

    std::chrono::steady_clock::time_point start_;
    bool videoTried_ = false;
    bool videoReady_ = false;
    std::string videoError_;
    const int fixedScale_;
    int windowScale_ = 0;  // chosen with the first window shown, then kept
    std::map<uintptr_t, HostWindow> windows_;
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

std::unique_ptr<Backend> CreateSdlBackendFromEnvironment(std::string* error) {
    // The display is checked here, before the program starts: SDL must not
    // fall back to a driver that shows nothing.
    const VideoDriverChoice choice =
        ChooseVideoDriver(std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (!choice.error.empty()) {
        *error = choice.error;
        return nullptr;
    }
    if (!choice.hint.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.hint.c_str());
    std::unique_ptr<Backend> backend = CreateSdlBackend();
    std::string reason;
    if (!backend->OpenDisplay(&reason)) {
        *error = "no display: cannot connect to " + choice.wanted + " (SDL: " + SDL_GetError() + ")";
        return nullptr;
    }
    *error = RefuseStartedDriver(choice, SDL_GetCurrentVideoDriver());
    if (!error->empty()) return nullptr;
    return backend;
}

}  // namespace plat::host
