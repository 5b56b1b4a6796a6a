#include "host/sdl/sdl_input.h"

#include "host/sdl/sdl_keys.h"

#include <utility>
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
// A stick direction's input number: kStickInputs + axis * 2 + positive.
constexpr int kStickInputs = 64;

// The arrow keys, Enter and Escape, as a controller's buttons give them.
int VirtualKeyFromButton(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return VK_UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return VK_DOWN;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return VK_LEFT;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return VK_RIGHT;
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_START:
            return VK_RETURN;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            return VK_ESCAPE;
        default:
            return 0;
    }
}

int64_t KeySource(SDL_Scancode code) { return code; }
int64_t PadSource(SDL_JoystickID pad, int input) { return (int64_t{pad} + 1) << 16 | input; }

}  // namespace

SdlInput::SdlInput(std::function<void()> toggleFullScreen)
    : toggleFullScreen_(std::move(toggleFullScreen)), joysticks_(kHotplugLookMs) {}

SdlInput::~SdlInput() {
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
    controllers_.clear();
    if (controllerSupport_ == ControllerSupport::On) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Controllers are a bonus: the keyboard plays without them. SDL's support for
// them (its controller database and drivers, and udev) holds memory of its
// own and searches every input device as it starts, so it starts only once a
// controller may be there: a joystick device, or SDL's joysticks up already
// (a virtual pad).
void SdlInput::LookForControllers(uint64_t nowMs) {
    if (controllerSupport_ != ControllerSupport::Off) return;
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 && !joysticks_.MayBeThere(nowMs)) return;
    // SDL tells of the controllers already there as if just plugged in.
    controllerSupport_ =
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0 ? ControllerSupport::On : ControllerSupport::Failed;
}

// A controller plugged in shows only when SDL, or we before SDL's support
// starts, look: now and then.
int SdlInput::LookEveryMs() const { return controllerSupport_ == ControllerSupport::Failed ? -1 : kHotplugLookMs; }

void SdlInput::Push(EventKind kind, int virtualKey, bool repeat) {
    pending_.push_back(HostEvent{kind, virtualKey, repeat});
}

bool SdlInput::Take(HostEvent* event) {
    if (pending_.empty()) return false;
    *event = pending_.front();
    pending_.pop_front();
    return true;
}

void SdlInput::FocusLost() {
    held_.clear();
    holders_ = {};
    swallowed_.clear();
    Push(EventKind::FocusLost);
}

void SdlInput::Translate(const SDL_Event& e) {
    switch (e.type) {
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
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                Stick(e.caxis.which, e.caxis.axis, e.caxis.value, VK_LEFT, VK_RIGHT);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                Stick(e.caxis.which, e.caxis.axis, e.caxis.value, VK_UP, VK_DOWN);
            return;
        default:
            return;
    }
}

void SdlInput::TranslateKey(const SDL_KeyboardEvent& key) {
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
                toggleFullScreen_();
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

// `source` holds `virtualKey`.
void SdlInput::Hold(int64_t source, int virtualKey, bool repeat) {
    if (held_.count(source)) {
        if (repeat) Push(EventKind::KeyDown, virtualKey, true);
        return;
    }
    held_[source] = virtualKey;
    if (++holders_[virtualKey] == 1) Push(EventKind::KeyDown, virtualKey);
}

void SdlInput::Let(int64_t source) {
    auto found = held_.find(source);
    if (found == held_.end()) return;
    const int virtualKey = found->second;
    held_.erase(found);
    if (--holders_[virtualKey] == 0) Push(EventKind::KeyUp, virtualKey);
}

void SdlInput::Stick(SDL_JoystickID pad, int axis, int value, int negativeKey, int positiveKey) {
    for (int positive = 0; positive < 2; ++positive) {
        const int64_t source = PadSource(pad, kStickInputs + axis * 2 + positive);
        const int travel = positive ? value : -value;
        if (held_.count(source) && travel < kStickRelease) Let(source);
        if (!held_.count(source) && travel >= kStickPress) Hold(source, positive ? positiveKey : negativeKey, false);
    }
}

void SdlInput::OpenController(int deviceIndex) {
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
void SdlInput::CloseController(SDL_JoystickID id) {
    auto found = controllers_.find(id);
    if (found == controllers_.end()) return;
    for (auto it = held_.begin(); it != held_.end();) {
        const int64_t source = (it++)->first;
        if (source >> 16 == int64_t{id} + 1) Let(source);
    }
    SDL_GameControllerClose(found->second);
    controllers_.erase(found);
}

}  // namespace plat::host
