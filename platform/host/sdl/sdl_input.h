// The real-window backend's input: the host keyboard and game controllers
// turned into the program's key events, and the program's own keys.
//
// LIMITATIONS: key auto-repeat is the host's. A key goes down with its first
// holder (a key, a button or a stick direction) and up with its last, so a
// keyboard and a controller holding the same arrow do not cut each other
// short.
// KEYS of the program, never seen by the game (neither press nor release):
// Alt+Enter and F11 switch between the window and full screen, F12 asks for
// a screenshot, Alt+F4 closes.
// CONTROLLERS: the D-pad and the left stick are the arrow keys, A and Start
// Enter, B and Back Escape; plugged in or out at any time.
// CONFIGURATION: none.
// DEPENDENCIES: SDL2's game-controller subsystem, started only once a
// controller may be there (joystick_watch.h), after the first window is up.
#pragma once

#include "host/backend.h"
#include "host/sdl/joystick_watch.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>

namespace plat::host {

class SdlInput {
public:
    // `toggleFullScreen` runs on Alt+Enter and F11.
    explicit SdlInput(std::function<void()> toggleFullScreen);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Starts SDL's controller support once a controller may be there. The
    // search never delays the first window's first frame: called only with
    // a window up.
    void LookForControllers(uint64_t nowMs);
    // How long a wait with no deadline may last before the next look for
    // controllers; -1 once SDL's support could not start (nothing to look for).
    int LookEveryMs() const;

    // A keyboard or controller event; others are ignored.
    void Translate(const SDL_Event& e);
    // The host window lost the keyboard: the program lets every key go, and
    // a program key's release may never come now.
    void FocusLost();
    void Push(EventKind kind, int virtualKey = 0, bool repeat = false);
    // The next event for the program; false when there is none.
    bool Take(HostEvent* event);

private:
    void TranslateKey(const SDL_KeyboardEvent& key);
    void Hold(int64_t source, int virtualKey, bool repeat);
    void Let(int64_t source);
    void Stick(SDL_JoystickID pad, int axis, int value, int negativeKey, int positiveKey);
    void OpenController(int deviceIndex);
    void CloseController(SDL_JoystickID id);

    std::function<void()> toggleFullScreen_;
    enum class ControllerSupport { Off, On, Failed } controllerSupport_ = ControllerSupport::Off;
    JoystickWatch joysticks_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    std::map<int64_t, int> held_;  // what each holding key, button or stick direction holds
    std::array<int, 256> holders_{};
    std::set<SDL_Scancode> swallowed_;  // the program's keys that are down: their release is ours too
    std::deque<HostEvent> pending_;
};

}  // namespace plat::host
