#include "host/sdl/sdl_backend.h"

#include "host/player_options.h"
#include "host/sdl/sdl_keys.h"
#include "host/sdl/sdl_presenter.h"
#include "host/sdl/joystick_watch.h"
#include "host/sdl/video_driver.h"
#include "host/sdl/x_window_manager.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <deque>
#include <map>
#include <set>
#include <thread>
#include <windows.h>

namespace plat::host {
namespace {

// A stick counts as pushed past this much of its travel (32767), and as back
// only under the lower mark, so that a stick resting near the edge does not
// flicker the arrow on and off.
constexpr int kStickPress = 8000;
constexpr int kStickRelease = 6000;
// How often a wait with no deadline looks for controllers plugged in.
constexpr int kHotplugLookMs = 500;

// The arrow keys, Enter and Escape, as a controller's buttons give them.
int VirtualKeyFromButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return VK_UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return VK_DOWN;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return VK_LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return VK_RIGHT;
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_START: return VK_RETURN;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK: return VK_ESCAPE;
        default: return 0;
    }
}

constexpr int kMaxScale = 16;

// CORVANEL_SCALE, or 0 when it is not set: the scale is then chosen for the
// first window shown. False, with the line to print, for anything but a
// whole number from 1 to 16 written in digits alone.
bool FixedScaleFromEnvironment(int* scale, std::string* error) {
    *scale = 0;
    const char* fixed = std::getenv("CORVANEL_SCALE");
    if (!fixed) return true;
    const std::string text = fixed;
    if (!text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos) {
        *scale = std::stoi(text);
        if (*scale >= 1 && *scale <= kMaxScale) return true;
    }
    *scale = 0;
    *error = "CORVANEL_SCALE: expected a whole number from 1 to 16, got \"" + text + "\"";
    return false;
}

class SdlBackend : public Backend {
public:
    explicit SdlBackend(int fixedScale)
        : start_(std::chrono::steady_clock::now()),
          fixedScale_(fixedScale),
          fullscreen_(CurrentPlayerOptions().fullscreen) {}

    ~SdlBackend() override {
        for (auto& [id, window] : windows_) DestroyHostWindow(window);
        windows_.clear();
        for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
        controllers_.clear();
        if (controllerSupport_ == ControllerSupport::On) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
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
            LookForControllers();
            if (!pending_.empty()) {
                *event = pending_.front();
                pending_.pop_front();
                return true;
            }
            SDL_Event e;
            int got;
            if (deadlineMs == kNoDeadline) {
                // A controller plugged in shows only when SDL, or we before
                // SDL's support starts, look: now and then.
                got = SDL_WaitEventTimeout(&e, controllerSupport_ == ControllerSupport::Failed ? -1 : kHotplugLookMs);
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
            Translate(e);
        }
    }

    void ShowTopLevel(const TopLevelWindow& top) override {
        if (!EnsureVideo()) return;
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
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Hidden until placed: full screen is decided by who is there to do it.
        SDL_Window* window = SDL_CreateWindow(top.title.c_str(), place.x, place.y, place.w, place.h,
                                              SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
        if (!window) {
            std::fprintf(stderr, "sdl: cannot create a window: %s\n", SDL_GetError());
            return;
        }
        SetIcon(window, top);
        const char* present = std::getenv("CORVANEL_PRESENT");
        HostWindow host;
        host.window = window;
        host.windowed = place;
        host.presenter = present && std::strcmp(present, "renderer") == 0 ? CreateRendererPresenter(window)
                                                                          : CreateSurfacePresenter(window);
        if (fullscreen_) EnterFullScreen(host);
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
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
        SDL_Rect windowed{};    // its place out of full screen
        bool covering = false;  // full screen as a borderless window over the whole screen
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

    // Controllers are a bonus: the keyboard plays without them. SDL's support
    // for them (its controller database and drivers, and udev) keeps about
    // 0.3 MB, so it starts only once a controller may be there: a joystick
    // device, or SDL's joysticks up already (a virtual pad). Looked for once
    // the first window is up, so that the search never delays its first frame
    // (it took a third of the start-up here), then now and then.
    void LookForControllers() {
        if (controllerSupport_ != ControllerSupport::Off || windows_.empty()) return;
        if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 && !joysticks_.MayBeThere(NowMs())) return;
        // SDL tells of the controllers already there as if just plugged in.
        controllerSupport_ =
            SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0 ? ControllerSupport::On : ControllerSupport::Failed;
    }

    // CORVANEL_SCALE first (tests), then the player's choice, else the largest that fits.
    int ChosenScale(const RECT& rect) const {
        if (fixedScale_) return fixedScale_;
        const int chosen = CurrentPlayerOptions().windowScale;
        if (chosen >= 1) return std::min(chosen, kMaxScale);
        return LargestScaleThatFits(rect);
    }

    // Between the window and full screen on the display the window is on.
    // The picture is redrawn whole when the window's new size arrives.
    void ToggleFullscreen() {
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

    // Through the window manager where there is one that does it; without
    // one, SDL's request would go unanswered (the window keeping its size
    // while SDL takes it for the screen's), so the window itself covers the
    // screen, which nothing else manages then.
    void EnterFullScreen(HostWindow& host) {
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

    void LeaveFullScreen(HostWindow& host) {
        host.presenter->WindowChanging();
        if (!host.covering) {
            SDL_SetWindowFullscreen(host.window, 0);
            return;
        }
        host.covering = false;
        SDL_SetWindowSize(host.window, host.windowed.w, host.windowed.h);
        SDL_SetWindowPosition(host.window, host.windowed.x, host.windowed.y);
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
        return std::clamp(std::min(usable.w / width, usable.h / height), 1, kMaxScale);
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

    void Push(EventKind kind, int virtualKey = 0, bool repeat = false) {
        pending_.push_back(HostEvent{kind, virtualKey, repeat});
    }

    // A key, a button or a stick direction (`source`) holds `virtualKey`. The
    // program sees a key go down with its first holder and up with its last,
    // so a keyboard and a controller holding the same arrow do not cut each
    // other short.
    void Hold(int64_t source, int virtualKey, bool repeat) {
        if (held_.count(source)) {
            if (repeat) Push(EventKind::KeyDown, virtualKey, true);
            return;
        }
        held_[source] = virtualKey;
        if (++holders_[virtualKey] == 1) Push(EventKind::KeyDown, virtualKey);
    }

    void Let(int64_t source) {
        auto found = held_.find(source);
        if (found == held_.end()) return;
        const int virtualKey = found->second;
        held_.erase(found);
        if (--holders_[virtualKey] == 0) Push(EventKind::KeyUp, virtualKey);
    }

    static int64_t KeySource(SDL_Scancode code) { return code; }
    static int64_t PadSource(SDL_JoystickID pad, int input) { return (int64_t{pad} + 1) << 16 | input; }
    static constexpr int kStickInputs = 64;  // a stick direction: kStickInputs + axis * 2 + positive

    void Translate(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                Push(EventKind::Close);
                return;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        Push(EventKind::Close);
                        return;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // The program lets every key go; so does the count of holders,
                        // and a program key's release may never come now.
                        held_.clear();
                        holders_ = {};
                        swallowed_.clear();
                        Push(EventKind::FocusLost);
                        return;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        for (auto& [id, host] : windows_) {
                            if (SDL_GetWindowID(host.window) == e.window.windowID) host.presenter->Refresh();
                        }
                        return;
                    default:
                        return;
                }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                TranslateKey(e.key);
                return;
            case SDL_CONTROLLERDEVICEADDED:
                OpenController(e.cdevice.which);
                return;
            case SDL_CONTROLLERDEVICEREMOVED:
                CloseController(e.cdevice.which);
                return;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                if (!controllers_.count(e.cbutton.which)) return;
                const int vk = VirtualKeyFromButton(e.cbutton.button);
                if (vk == 0) return;
                const int64_t source = PadSource(e.cbutton.which, e.cbutton.button);
                if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                    Hold(source, vk, false);
                } else {
                    Let(source);
                }
                return;
            }
            case SDL_CONTROLLERAXISMOTION:
                if (!controllers_.count(e.caxis.which)) return;
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) Stick(e.caxis.which, e.caxis.axis, e.caxis.value, VK_LEFT, VK_RIGHT);
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) Stick(e.caxis.which, e.caxis.axis, e.caxis.value, VK_UP, VK_DOWN);
                return;
            default:
                return;
        }
    }

    // The program's own keys (full screen, screenshot, Alt+F4) never reach
    // the game: neither their press nor their release.
    void TranslateKey(const SDL_KeyboardEvent& key) {
        const SDL_Keycode sym = key.keysym.sym;
        if (key.type == SDL_KEYUP && swallowed_.erase(key.keysym.scancode)) return;
        if (key.type == SDL_KEYDOWN) {
            if (swallowed_.count(key.keysym.scancode)) return;
            const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
            if (sym == SDLK_F4 && alt) {
                Push(EventKind::Close);
                return;
            }
            const bool toggle = sym == SDLK_F11 || ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt);
            if (toggle || sym == SDLK_F12) {
                swallowed_.insert(key.keysym.scancode);
                if (toggle) {
                    ToggleFullscreen();
                } else {
                    Push(EventKind::Screenshot);
                }
                return;
            }
        }
        const int vk = VirtualKeyFromSdl(sym);
        if (vk == 0) return;
        if (key.type == SDL_KEYDOWN) {
            Hold(KeySource(key.keysym.scancode), vk, key.repeat != 0);
        } else {
            Let(KeySource(key.keysym.scancode));
        }
    }

    void Stick(SDL_JoystickID pad, int axis, int value, int negativeKey, int positiveKey) {
        for (int positive = 0; positive < 2; ++positive) {
            const int64_t source = PadSource(pad, kStickInputs + axis * 2 + positive);
            const int travel = positive ? value : -value;
            if (held_.count(source) && travel < kStickRelease) Let(source);
            if (!held_.count(source) && travel >= kStickPress) Hold(source, positive ? positiveKey : negativeKey, false);
        }
    }

    void OpenController(int deviceIndex) {
        SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
        if (!controller) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (controllers_.count(id)) {
            SDL_GameControllerClose(controller);  // already open: one reference is enough
            return;
        }
        controllers_[id] = controller;
    }

    // An unplugged controller lets go of everything it held.
    void CloseController(SDL_JoystickID id) {
        auto found = controllers_.find(id);
        if (found == controllers_.end()) return;
        for (auto it = held_.begin(); it != held_.end();) {
            const int64_t source = (it++)->first;
            if (source >> 16 == int64_t{id} + 1) Let(source);
        }
        SDL_GameControllerClose(found->second);
        controllers_.erase(found);
    }

    std::chrono::steady_clock::time_point start_;
    bool videoTried_ = false;
    bool videoReady_ = false;
    std::string videoError_;
    const int fixedScale_;
    int windowScale_ = 0;  // chosen with the first window shown, then kept
    bool fullscreen_;
    bool saidCovering_ = false;
    std::map<uintptr_t, HostWindow> windows_;
    enum class ControllerSupport { Off, On, Failed } controllerSupport_ = ControllerSupport::Off;
    JoystickWatch joysticks_{kHotplugLookMs};
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    std::map<int64_t, int> held_;  // what each holding key, button or stick direction holds
    std::array<int, 256> holders_{};
    std::set<SDL_Scancode> swallowed_;  // the program's keys that are down: their release is ours too
    std::deque<HostEvent> pending_;
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend() {
    int fixedScale = 0;
    std::string error;
    if (!FixedScaleFromEnvironment(&fixedScale, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    return std::make_unique<SdlBackend>(fixedScale);
}

std::unique_ptr<Backend> CreateSdlBackendFromEnvironment(std::string* error) {
    int fixedScale = 0;
    if (!FixedScaleFromEnvironment(&fixedScale, error)) return nullptr;
    // The display is checked here, before the program starts: SDL must not
    // fall back to a driver that shows nothing.
    const VideoDriverChoice choice =
        ChooseVideoDriver(std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (!choice.error.empty()) {
        *error = choice.error;
        return nullptr;
    }
    if (!choice.hint.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.hint.c_str());
    std::unique_ptr<Backend> backend = std::make_unique<SdlBackend>(fixedScale);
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
