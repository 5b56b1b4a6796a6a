// The virtual controllers of <corvanel/platform_test.h>: SDL's virtual
// joysticks, described as game controllers so that SDL maps them itself.
#include <corvanel/platform_test.h>

#include <SDL.h>

#include <cstdio>
#include <map>
#include <mutex>

namespace plat::testing {
namespace {

// Held for the whole body of each public function here, so that a pad cannot be closed between
// finding its joystick and setting a button on it.
std::mutex g_padsMutex;
// Open joysticks by SDL instance id, which stays with a pad while device indices shift as others
// come and go.
std::map<int, SDL_Joystick*>& Pads() {
    static std::map<int, SDL_Joystick*> pads;
    return pads;
}

// Call with g_padsMutex held. Null for an id that is not plugged in, which the callers take as
// nothing to do.
SDL_Joystick* Find(int pad) {
    auto found = Pads().find(pad);
    return found == Pads().end() ? nullptr : found->second;
}

SDL_GameControllerButton ButtonOf(PadInput input) {
    switch (input) {
        case PadInput::A:
            return SDL_CONTROLLER_BUTTON_A;
        case PadInput::B:
            return SDL_CONTROLLER_BUTTON_B;
        case PadInput::Back:
            return SDL_CONTROLLER_BUTTON_BACK;
        case PadInput::Start:
            return SDL_CONTROLLER_BUTTON_START;
        case PadInput::DpadUp:
            return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case PadInput::DpadDown:
            return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case PadInput::DpadLeft:
            return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case PadInput::DpadRight:
            return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    }
    return SDL_CONTROLLER_BUTTON_INVALID;
}

}  // namespace

// Returns the pad's id, or -1 with SDL's reason on stderr. Each success keeps one count on the
// joystick subsystem, which UnplugVirtualPad gives back.
int PlugVirtualPad() {
    std::lock_guard<std::mutex> lock(g_padsMutex);
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        std::fprintf(stderr, "virtual pad: %s\n", SDL_GetError());
        return -1;
    }
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // One bit for each button and axis the pad has: with 6 axes, (1 << 6) - 1 is 0x3F.
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "Virtual pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* joystick = device < 0 ? nullptr : SDL_JoystickOpen(device);
    if (!joystick) {
        std::fprintf(stderr, "virtual pad: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return -1;
    }
    const int pad = SDL_JoystickInstanceID(joystick);
    Pads()[pad] = joystick;
    return pad;
}

// SDL holds the new state until its next joystick update, so a press and release between two
// updates may go unseen.
void PressVirtualPad(int pad, PadInput input, bool down) {
    std::lock_guard<std::mutex> lock(g_padsMutex);
    if (SDL_Joystick* joystick = Find(pad)) {
        SDL_JoystickSetVirtualButton(joystick, ButtonOf(input), down ? SDL_PRESSED : SDL_RELEASED);
    }
}

void MoveVirtualPadStick(int pad, int x, int y) {
    std::lock_guard<std::mutex> lock(g_padsMutex);
    if (SDL_Joystick* joystick = Find(pad)) {
        // SDL's axes run from -32768 to 32767; callers keep x and y within that, as the casts hold
        // no more.
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
    }
}

void UnplugVirtualPad(int pad) {
    std::lock_guard<std::mutex> lock(g_padsMutex);
    SDL_Joystick* joystick = Find(pad);
    if (!joystick) return;
    Pads().erase(pad);
    SDL_JoystickClose(joystick);
    // Detaching takes a device index, which may have changed since the pad was plugged in, so it
    // is looked up again by instance id.
    for (int device = 0; device < SDL_NumJoysticks(); ++device) {
        if (SDL_JoystickGetDeviceInstanceID(device) == pad) SDL_JoystickDetachVirtual(device);
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace plat::testing
