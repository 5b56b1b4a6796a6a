// The seat's keyboard: the compositor's keymap through xkbcommon, keys
// turned into the program's key events, auto-repeat at the compositor's
// rate, and the program's own keys.
//
// LIMITATIONS: a key goes down with the first key that holds it and up with
// the last (both Enter keys, both Shift keys); the keyboard's holds and a
// controller's are counted apart. Keys held when the window gains the
// keyboard count from their next press.
// KEYS of the program, never seen by the game (neither press nor release):
// Alt+Enter and F11 switch between the window and full screen, F12 asks for
// a screenshot, Alt+F4 closes.
// DEPENDENCIES: libxkbcommon.
#pragma once

#include "host/backend.h"

#include <wayland-client.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace plat::host::wayland {

class WaylandKeyboard {
public:
    struct Actions {
        std::function<void(EventKind kind, int virtualKey, bool repeat)> push;
        std::function<void()> focusLost;         // every held key goes
        std::function<void()> toggleFullScreen;  // Alt+Enter, F11
        std::function<uint64_t()> now;
    };
    explicit WaylandKeyboard(Actions actions);
    ~WaylandKeyboard();
    WaylandKeyboard(const WaylandKeyboard&) = delete;
    WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

    // The seat's keyboard from now on; null: it has none.
    void Attach(wl_keyboard* keyboard);

    // When the held key next repeats; kNoDeadline when none does.
    uint64_t NextRepeatMs() const;
    // Sends the repeats due by `nowMs`.
    void Repeat(uint64_t nowMs);

private:
    static void Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size);
    static void Enter(void* data, wl_keyboard*, uint32_t serial, wl_surface*, wl_array* keys);
    static void Leave(void* data, wl_keyboard*, uint32_t serial, wl_surface*);
    static void Key(void* data, wl_keyboard*, uint32_t serial, uint32_t time, uint32_t key, uint32_t state);
    static void Modifiers(void* data, wl_keyboard*, uint32_t serial, uint32_t depressed, uint32_t latched,
                          uint32_t locked, uint32_t group);
    static void RepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay);
    xkb_keymap* Compiled(const std::string& source);
    bool EnsureKeymap();
    void Press(uint32_t code);
    void Release(uint32_t code);
    void LetAllGo();

    Actions actions_;
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;                               // one of compiled_
    std::vector<std::pair<std::string, xkb_keymap*>> compiled_;  // the latest first
    std::string pendingKeymap_;                                  // sent, not compiled yet
    bool hasPendingKeymap_ = false;
    std::array<uint32_t, 4> mods_{};  // depressed, latched, locked, group
    xkb_state* state_ = nullptr;
    std::map<uint32_t, int> held_;  // each key down, and the virtual key it holds
    std::array<int, 256> holders_{};
    std::set<uint32_t> swallowed_;  // the program's keys that are down: their release is ours too
    int rateHz_ = 25, delayMs_ = 600;
    uint32_t repeating_ = 0;  // the key that repeats, 0: none
    uint64_t nextRepeatMs_ = kNoDeadline;
};

}  // namespace plat::host::wayland
