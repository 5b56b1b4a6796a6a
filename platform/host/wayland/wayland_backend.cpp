#include "host/wayland/wayland_backend.h"

#include "core/environment.h"

#include "core/player_options.h"
#include "host/fixed_scale.h"
#include "host/sdl/sdl_input.h"
#include "host/wayland/wayland_display.h"
#include "host/wayland/wayland_keyboard.h"
#include "host/wayland/wayland_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace plat::host {
namespace {

using wayland::WaylandDisplay;
using wayland::WaylandKeyboard;
using wayland::WaylandWindow;

constexpr int kMaxScale = 16;
// How often an open controller is read while nothing else wakes the wait.
constexpr int kControllerReadMs = 8;

class WaylandBackend : public Backend {
public:
    WaylandBackend(std::unique_ptr<WaylandDisplay> display, int fixedScale)
        : start_(std::chrono::steady_clock::now()),
          display_(std::move(display)),
          fixedScale_(fixedScale),
          fullScreen_(CurrentPlayerOptions().fullscreen),
          input_(std::make_unique<SdlInput>([this] { ToggleFullScreen(); })) {
        keyboard_ = std::make_unique<WaylandKeyboard>(WaylandKeyboard::Actions{
            [this](EventKind kind, int virtualKey, bool repeat) { input_->Push(kind, virtualKey, repeat); },
            [this] { input_->FocusLost(); }, [this] { ToggleFullScreen(); }, [this] { return NowMs(); }});
        display_->OnKeyboard([this](wl_keyboard* keyboard) { keyboard_->Attach(keyboard); });
        display_->OnOutputsChanged([this] {
            for (auto& [id, window] : windows_) window->OutputsChanged();
        });
    }

    ~WaylandBackend() override {
        windows_.clear();
        input_.reset();  // SDL's controllers, before SDL goes
        display_->OnKeyboard(nullptr);
        display_->OnOutputsChanged(nullptr);
        keyboard_.reset();
        if (SDL_WasInit(0) != 0) SDL_Quit();
    }

    const char* Name() const override { return "wayland"; }
    bool OpenDisplay(std::string*) override { return true; }

    // The output's own pixels: a program that knows nothing of high
    // densities sees the whole of it.
    DisplayMode HostDisplayMode() override {
        DisplayMode mode;
        const auto& outputs = display_->Outputs();
        if (outputs.empty() || outputs.front()->width <= 0 || outputs.front()->height <= 0) return mode;
        const int divide = fixedScale_ ? fixedScale_ : 1;
        mode.width = outputs.front()->width / divide;
        mode.height = outputs.front()->height / divide;
        return mode;
    }

    uint64_t NowMs() override {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
    }

    bool WaitEvent(uint64_t deadlineMs, HostEvent* event) override {
        for (;;) {
            if (FrameShown()) input_->LookForControllers(NowMs());
            ReadControllers();
            const uint64_t now = NowMs();
            keyboard_->Repeat(now);
            if (input_->Take(event)) return true;
            if (display_->Lost()) EndForLostDisplay("display lost: " + display_->LostReason());
            if (deadlineMs != kNoDeadline && now >= deadlineMs) return false;
            const uint64_t wake = std::min(deadlineMs, keyboard_->NextRepeatMs());
            int timeout =
                wake == kNoDeadline ? -1 : static_cast<int>(std::min<uint64_t>(wake - std::min(wake, now), INT_MAX));
            if (FrameShown()) {
                const int look = ControllerLookMs();
                if (look >= 0) timeout = timeout < 0 ? look : std::min(timeout, look);
            }
            for (auto& [id, window] : windows_) window->MakeFirstBuffer();
            display_->Dispatch(timeout);
            for (auto& [id, window] : windows_) window->DrawIfDue();
        }
    }

    void ShowTopLevel(const TopLevelWindow& top) override {
        auto found = windows_.find(top.id);
        if (found != windows_.end()) {
            found->second->Retitle(top.title);
            return;
        }
        windows_[top.id] = std::make_unique<WaylandWindow>(*display_, top, ChosenScale(), fullScreen_,
                                                           [this] { input_->Push(EventKind::Close); });
    }

    void HideTopLevel(uintptr_t id) override { windows_.erase(id); }

    void Present(uintptr_t id, const PixelView& screen, const RECT& windowRect, const ScreenChanges& changes) override {
        auto found = windows_.find(id);
        if (found != windows_.end()) found->second->Present(screen, windowRect, changes);
    }

    // SDL's message box needs no video of SDL's: it shows one where the
    // desktop offers a way to.
    void ShowMessageBox(const char* caption, const char* text) override {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
    }

private:
    void ToggleFullScreen() {
        fullScreen_ = !fullScreen_;
        for (auto& [id, window] : windows_) window->SetFullScreen(fullScreen_);
        PlayerOptions options = CurrentPlayerOptions();
        options.fullscreen = fullScreen_;
        PlayerChangedOptions(options);
    }

    // CORVANEL_SCALE first (tests), then the player's choice, else 0: the
    // largest at which the window fits the output, in its own pixels.
    int ChosenScale() const {
        if (fixedScale_) return fixedScale_;
        return std::min(std::max(0, CurrentPlayerOptions().windowScale), kMaxScale);
    }

    // SDL's support for controllers starts once a window has shown its
    // first frame: starting, it searches every input device, which would
    // hold the first picture back. A controller plugged in before is told of
    // then, as if plugged in just then.
    bool FrameShown() const {
        return std::any_of(windows_.begin(), windows_.end(), [](const auto& entry) { return entry.second->Shown(); });
    }

    // Controllers, once SDL's support for them has started.
    void ReadControllers() {
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
        SDL_Event e;
        while (SDL_PollEvent(&e)) input_->Translate(e);
    }

    // How long a wait may last before controllers are looked at; -1: never.
    int ControllerLookMs() const {
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0 && SDL_NumJoysticks() > 0) return kControllerReadMs;
        return input_->LookEveryMs();
    }

    std::chrono::steady_clock::time_point start_;
    std::unique_ptr<WaylandDisplay> display_;
    const int fixedScale_;
    bool fullScreen_;
    std::unique_ptr<SdlInput> input_;
    std::unique_ptr<WaylandKeyboard> keyboard_;
    std::map<uintptr_t, std::unique_ptr<WaylandWindow>> windows_;
};

}  // namespace

std::unique_ptr<Backend> CreateWaylandBackend(std::string* error, bool* displayFailed) {
    *displayFailed = false;
    int fixedScale = 0;
    if (!FixedScaleFromEnvironment(&fixedScale, error)) return nullptr;
    auto display = std::make_unique<WaylandDisplay>();
    // A replayed script is the game's whole input: it plays on a compositor
    // with no seat (a headless one) as well.
    const char* script = env::Get(env::Variable::Input);
    bool lacking = false;
    if (!display->Connect(!script || !*script, error, &lacking)) {
        *displayFailed = true;
        return nullptr;
    }
    return std::make_unique<WaylandBackend>(std::move(display), fixedScale);
}

std::unique_ptr<Backend> CreateWaylandBackendFromEnvironment(std::string* error) {
    bool displayFailed = false;
    return CreateWaylandBackend(error, &displayFailed);
}

}  // namespace plat::host
