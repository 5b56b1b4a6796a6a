#include "host/sdl/sdl_backend.h"

#include "host/sdl/sdl_keys.h"
#include "host/sdl/sdl_presenter.h"
#include "host/session_recorder.h"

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

constexpr int kGameWidth = 640;
constexpr int kGameHeight = 480;

class SdlBackend : public Backend {
public:
    SdlBackend() : start_(std::chrono::steady_clock::now()) {
        if (const char* path = std::getenv("CORVANEL_RECORD")) {
            std::string reason;
            if (!recorder_.Open(path, &reason)) std::fprintf(stderr, "%s\n", reason.c_str());
        }
    }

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
        SDL_Rect usable{0, 0, desktop.w, desktop.h};
        SDL_GetDisplayUsableBounds(0, &usable);
        scale_ = ChooseScale(usable.w, usable.h);
        // A program that knows nothing of high densities sees a desktop the
        // size of the host's divided by the scale it is shown at.
        mode.width = desktop.w / scale_;
        mode.height = desktop.h / scale_;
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
            if (Translate(e, event)) {
                Record(*event);
                return true;
            }
        }
    }

    void ShowTopLevel(const TopLevelWindow& top) override {
        if (!EnsureVideo()) return;
        auto found = windows_.find(top.id);
        const int width = (top.rect.right - top.rect.left) * scale_;
        const int height = (top.rect.bottom - top.rect.top) * scale_;
        if (found != windows_.end()) {
            SDL_SetWindowTitle(found->second.window, top.title.c_str());
            SDL_SetWindowPosition(found->second.window, top.rect.left * scale_, top.rect.top * scale_);
            SDL_SetWindowSize(found->second.window, width, height);
            return;
        }
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Window* window = SDL_CreateWindow(top.title.c_str(), top.rect.left * scale_, top.rect.top * scale_,
                                              width, height, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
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
                             ? CreateRendererPresenter(window, scale_)
                             : CreateSurfacePresenter(window, scale_);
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

    static int ChooseScale(int usableWidth, int usableHeight) {
        if (const char* fixed = std::getenv("CORVANEL_SCALE")) {
            int scale = std::atoi(fixed);
            if (scale >= 1 && scale <= 16) return scale;
            std::fprintf(stderr, "CORVANEL_SCALE: expected 1 to 16, got \"%s\"; choosing one\n", fixed);
        }
        return std::max(1, std::min(usableWidth / kGameWidth, usableHeight / kGameHeight));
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

    void Record(const HostEvent& event) {
        if (!recorder_.Active()) return;
        const uint64_t now = NowMs();
        switch (event.kind) {
            case EventKind::KeyDown:
                if (!event.repeat) recorder_.KeyDown(now, event.virtualKey);
                break;
            case EventKind::KeyUp:
                recorder_.KeyUp(now, event.virtualKey);
                break;
            case EventKind::Close:
                recorder_.Close(now);
                break;
            default:
                break;
        }
    }

    std::chrono::steady_clock::time_point start_;
    bool videoTried_ = false;
    bool videoReady_ = false;
    std::string videoError_;
    int scale_ = 1;
    std::map<uintptr_t, HostWindow> windows_;
    SessionRecorder recorder_;
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend() { return std::make_unique<SdlBackend>(); }

std::unique_ptr<Backend> CreateSdlBackendFromEnvironment(std::string*) { return CreateSdlBackend(); }

}  // namespace plat::host
