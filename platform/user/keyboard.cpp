// Key state for GetAsyncKeyState and the lParam of key messages.
#include "user/keyboard.h"

#include "core/diagnostics.h"

namespace plat::user {

KeyboardState& KeyboardState::Get() {
    // Never destroyed, like every service of the layer: the program's static
    // objects may still call in from their destructors.
    static KeyboardState* const state = new KeyboardState;
    return *state;
}

KeyboardState::KeyboardState() {
    RegisterReset(ResetOrder::Keyboard, [] { Get().Clear(); });
}

bool KeyboardState::Held(int virtualKey) const {
    return virtualKey >= 0 && virtualKey < 256 && held_[static_cast<size_t>(virtualKey)];
}

void KeyboardState::Set(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey < 256) held_[static_cast<size_t>(virtualKey)] = down;
}

std::vector<int> KeyboardState::ReleaseAll() {
    std::vector<int> released;
    for (int key = 0; key < 256; ++key) {
        if (held_[static_cast<size_t>(key)]) released.push_back(key);
    }
    held_ = {};
    return released;
}

UINT KeyboardState::MessageFor(bool down, bool altHeld) {
    if (altHeld) return down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    return down ? WM_KEYDOWN : WM_KEYUP;
}

// Repeat count 1; bit 29 Alt held; bit 30 the previous state; bit 31 set on release.
LPARAM KeyboardState::KeyLParam(bool down, bool wasDown, bool altHeld) {
    uint32_t bits = 1;
    if (altHeld) bits |= 1u << 29;
    if (wasDown || !down) bits |= 1u << 30;
    if (!down) bits |= 1u << 31;
    return static_cast<LPARAM>(bits);
}

}  // namespace plat::user

SHORT WINAPI GetAsyncKeyState(int virtualKey) {
    return plat::user::KeyboardState::Get().Held(virtualKey) ? static_cast<SHORT>(0x8000) : 0;
}
