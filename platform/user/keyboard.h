// The state of the keyboard as the program sees it: which keys are held, and
// the key messages that input turns into.
#pragma once

#include <windows.h>

#include <array>
#include <vector>

namespace plat::user {

class KeyboardState {
public:
    static KeyboardState& Get();

    bool Held(int virtualKey) const;
    void Set(int virtualKey, bool down);
    // Lets every held key go; the keys that were held.
    std::vector<int> ReleaseAll();
    void Clear() { held_ = {}; }

    // The message for a key going down or up: WM_SYSKEYDOWN/WM_SYSKEYUP while
    // Alt is held. `wasDown` is the key's state before this event.
    static UINT MessageFor(bool down, bool altHeld);
    static LPARAM KeyLParam(bool down, bool wasDown, bool altHeld);

private:
    KeyboardState();
    std::array<bool, 256> held_{};
};

}  // namespace plat::user
