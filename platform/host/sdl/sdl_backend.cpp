#include "host/sdl/sdl_backend.h"

#include "core/environment.h"
#include "core/stop_signals.h"

#include "host/fixed_scale.h"
#include "host/sdl/sdl_input.h"
#include "host/sdl/sdl_windows.h"
#include "host/sdl/video_driver.h"
#include "host/sdl/x11/x_window.h"
#include "host/sdl/x11/x_display_loss.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace plat::host {
namespace {

// While it lives, an X11 start of SDL's video opens its input method on an
// empty table of compose sequences. SDL opens one for typed text, and Xlib
// reads the locale's sequences for it from a file of thousands of lines:
// most of SDL's start. The game takes keys, never composed text. The
// variable is put back as it was once SDL has started; on Wayland, whose
// keymap comes later and whose reader takes no /dev/null, nothing changes.
class NoComposeSequences {
public:
    NoComposeSequences() {
        const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if (!driver || std::strncmp(driver, "x11", 3) != 0 || (driver[3] != '\0' && driver[3] != ',')) return;
        const char* previous = env::Get(env::Variable::ComposeFile);
        if (previous) previous_ = previous;
        hadPrevious_ = previous != nullptr;
        set_ = setenv(env::NameOf(env::Variable::ComposeFile), "/dev/null", 1) == 0;
    }
    ~NoComposeSequences() {
        if (!set_) return;
        if (hadPrevious_) {
            setenv(env::NameOf(env::Variable::ComposeFile), previous_.c_str(), 1);
        } else {
            unsetenv(env::NameOf(env::Variable::ComposeFile));
        }
    }
    NoComposeSequences(const NoComposeSequences&) = delete;
    NoComposeSequences& operator=(const NoComposeSequences&) = delete;

private:
    std::string previous_;
    bool hadPrevious_ = false;
    bool set_ = false;
};

// The clock, the display and the wait; the windows (sdl_windows.h) and the
// input (sdl_input.h) are each their own.
class SdlBackend : public Backend {
public:
    explicit SdlBackend(int fixedScale)
        : start_(std::chrono::steady_clock::now()),
          windows_(std::make_unique<SdlWindows>(fixedScale)),
          input_(std::make_unique<SdlInput>([this] { windows_->ToggleFullScreen(); })) {}

    ~SdlBackend() override {
        // Before SDL's video goes, which they belong to.
        windows_.reset();
        input_.reset();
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
        mode.width = desktop.w / windows_->DesktopScale();
        mode.height = desktop.h / windows_->DesktopScale();
        mode.bitsPerPixel = SDL_BYTESPERPIXEL(desktop.format) == 4 ? 32 : SDL_BITSPERPIXEL(desktop.format);
        // SDL names no format for a visual of palette indices; the X server knows its depth.
        if (desktop.format == SDL_PIXELFORMAT_UNKNOWN) mode.bitsPerPixel = XDisplayDepth();
        return mode;
    }

    uint64_t NowMs() override {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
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
            // A stop signal interrupted the wait: the host's input ends the run.
            if (StopSignal()) return false;
            if (!windows_->Empty()) input_->LookForControllers(NowMs());
            if (input_->Take(event)) return true;
            SDL_Event e;
            int got;
            const uint64_t now = NowMs();
            if (deadlineMs != kNoDeadline && now >= deadlineMs) {
                got = Poll(now, &e);
            } else {
                // Nothing more comes from the program before this wait ends.
                windows_->RefreshPutOff();
                got = SDL_WaitEventTimeout(&e, deadlineMs == kNoDeadline
                                                   ? input_->LookEveryMs()
                                                   : static_cast<int>(std::min<uint64_t>(deadlineMs - now, INT_MAX)));
                // The wait pumped as it began and read the display while it lasted.
                lastPumpMs_ = NowMs();
                pumped_ = true;
            }
            if (!got) {
                if (deadlineMs != kNoDeadline && NowMs() >= deadlineMs) return false;
                continue;
            }
            Translate(e);
        }
    }

    void ShowTopLevel(const TopLevelWindow& top) override {
        if (EnsureVideo()) windows_->Show(top);
    }

    void HideTopLevel(uintptr_t id) override { windows_->Hide(id); }

    void Present(uintptr_t id, const PixelView& screen, const RECT& windowRect, const ScreenChanges& changes) override {
        windows_->Present(id, screen, windowRect, changes);
    }

    void ShowMessageBox(const char* caption, const char* text) override {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, windows_->Any());
    }

private:
    bool EnsureVideo() {
        if (videoReady_ || videoTried_) return videoReady_;
        videoTried_ = true;
        // Closing the last window is the game's decision, not SDL's.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // On an X server of several screens SDL 2.26's XRandR lists every
        // screen as a display at (0, 0) and so makes every window on the
        // first. Without it SDL knows the screen DISPLAY names alone, as
        // display 0: its desktop mode, and the windows made on it.
        if (XScreenNamed(env::Get(env::Variable::Display)) != 0) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
        // SIGINT and SIGTERM are the layer's (core/stop_signals.h), not a close.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        const NoComposeSequences noCompose;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            videoError_ = SDL_GetError();
            return false;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::string(driver) == "x11") EndRunWhenXDisplayGoes();
        videoReady_ = true;
        return true;
    }

    // An event SDL has, without waiting. Pumping SDL reads the display's
    // connection (system calls each time) and updates its joysticks, so a
    // poll pumps only once the last pump is kPumpEveryMs old: a program that
    // waits between frames is pumped by its waits, each of which pumps
    // first, and what arrived since is in SDL's queue or on its way to the
    // next wait; one that never waits still gets its input that soon.
    int Poll(uint64_t nowMs, SDL_Event* e) {
        if (!pumped_ || nowMs - lastPumpMs_ >= kPumpEveryMs) {
            SDL_PumpEvents();
            lastPumpMs_ = nowMs;
            pumped_ = true;
        }
        return SDL_PeepEvents(e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    }

    // The window's own events here; the keyboard's and controllers' to the input.
    void Translate(const SDL_Event& e) {
        if (e.type == SDL_QUIT) {
            input_->Push(EventKind::Close);
            return;
        }
        if (e.type != SDL_WINDOWEVENT) {
            input_->Translate(e);
            return;
        }
        switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                input_->Push(EventKind::Close);
                return;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                input_->FocusLost();
                return;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                windows_->Refresh(e.window.windowID);
                return;
            default:
                return;
        }
    }

    static constexpr uint64_t kPumpEveryMs = 4;

    std::chrono::steady_clock::time_point start_;
    bool pumped_ = false;
    uint64_t lastPumpMs_ = 0;
    bool videoTried_ = false;
    bool videoReady_ = false;
    std::string videoError_;
    std::unique_ptr<SdlWindows> windows_;
    std::unique_ptr<SdlInput> input_;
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
        ChooseVideoDriver(env::Get(env::Variable::SdlVideoDriver), env::Get(env::Variable::Display),
                          env::Get(env::Variable::WaylandDisplay));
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
