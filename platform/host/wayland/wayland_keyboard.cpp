#include "host/wayland/wayland_keyboard.h"

#include "host/wayland/xkb_keys.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <utility>
#include <windows.h>

namespace plat::host::wayland {
namespace {

// A keymap is some tens of kilobytes; one this large is no keymap.
constexpr uint32_t kLargestKeymap = 16u << 20;
// Compiled keymaps kept, by their text.
constexpr size_t kKeptKeymaps = 4;
// Wayland's key numbers are the kernel's; xkbcommon's are those plus 8.
constexpr uint32_t kXkbOffset = 8;

}  // namespace

WaylandKeyboard::WaylandKeyboard(Actions actions)
    : actions_(std::move(actions)), context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

WaylandKeyboard::~WaylandKeyboard() {
    if (state_) xkb_state_unref(state_);
    for (auto& [source, keymap] : compiled_) xkb_keymap_unref(keymap);
    if (context_) xkb_context_unref(context_);
}

void WaylandKeyboard::Attach(wl_keyboard* keyboard) {
    // A keyboard unplugged while keys are held never sends their release.
    const bool held = !held_.empty();
    LetAllGo();
    if (held) actions_.focusLost();
    if (!keyboard) return;
    static const wl_keyboard_listener kListener = {&Keymap, &Enter, &Leave, &Key, &Modifiers, &RepeatInfo};
    wl_keyboard_add_listener(keyboard, &kListener, this);
}

void WaylandKeyboard::Keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    auto* self = static_cast<WaylandKeyboard*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0 || size > kLargestKeymap || !self->context_) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) return;
    self->pendingKeymap_.assign(static_cast<const char*>(text), size - 1);
    munmap(text, size);
    self->hasPendingKeymap_ = true;
}

// The keymap the compositor sent last, compiled once it is first needed: the
// first keymap comes before the window's first frame, which its compiling
// would hold back.
bool WaylandKeyboard::EnsureKeymap() {
    if (hasPendingKeymap_) {
        hasPendingKeymap_ = false;
        xkb_keymap* keymap = Compiled(pendingKeymap_);
        xkb_state* state = keymap ? xkb_state_new(keymap) : nullptr;
        if (state) {
            if (state_) xkb_state_unref(state_);
            keymap_ = keymap;
            state_ = state;
            xkb_state_update_mask(state_, mods_[0], mods_[1], mods_[2], 0, 0, mods_[3]);
        }
        pendingKeymap_.clear();
    }
    return keymap_ && state_;
}

// A compositor sends the keymap again whenever the seat's active keyboard
// changes, and a keymap takes milliseconds to compile: the last few are
// kept by their text.
xkb_keymap* WaylandKeyboard::Compiled(const std::string& source) {
    for (auto it = compiled_.begin(); it != compiled_.end(); ++it) {
        if (it->first == source) {
            std::rotate(compiled_.begin(), it, it + 1);
            return compiled_.front().second;
        }
    }
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(context_, source.data(), source.size(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) return nullptr;
    if (compiled_.size() == kKeptKeymaps) {
        // The one in use is never the oldest: it was looked up or made last.
        xkb_keymap_unref(compiled_.back().second);
        compiled_.pop_back();
    }
    compiled_.insert(compiled_.begin(), {source, keymap});
    return keymap;
}

void WaylandKeyboard::Enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}

void WaylandKeyboard::Leave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
    auto* self = static_cast<WaylandKeyboard*>(data);
    self->LetAllGo();
    self->actions_.focusLost();
}

void WaylandKeyboard::Key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    auto* self = static_cast<WaylandKeyboard*>(data);
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
        self->Press(key + kXkbOffset);
    } else {
        self->Release(key + kXkbOffset);
    }
}

void WaylandKeyboard::Modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                                uint32_t locked, uint32_t group) {
    auto* self = static_cast<WaylandKeyboard*>(data);
    self->mods_ = {depressed, latched, locked, group};
    if (self->state_ && !self->hasPendingKeymap_)
        xkb_state_update_mask(self->state_, depressed, latched, locked, 0, 0, group);
}

void WaylandKeyboard::RepeatInfo(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
    auto* self = static_cast<WaylandKeyboard*>(data);
    self->rateHz_ = rate > 0 ? rate : 0;
    self->delayMs_ = delay > 0 ? delay : 0;
    if (self->rateHz_ == 0) {
        self->repeating_ = 0;
        self->nextRepeatMs_ = kNoDeadline;
    }
}

void WaylandKeyboard::Press(uint32_t code) {
    if (!EnsureKeymap() || held_.count(code) || swallowed_.count(code)) return;
    // The key's unshifted symbol, as the key's name.
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state_, code);
    const xkb_keysym_t* symbols = nullptr;
    const int count =
        layout == XKB_LAYOUT_INVALID ? 0 : xkb_keymap_key_get_syms_by_level(keymap_, code, layout, 0, &symbols);
    const xkb_keysym_t symbol = count > 0 ? symbols[0] : XKB_KEY_NoSymbol;
    const bool alt = xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
    if (symbol == XKB_KEY_F4 && alt) {
        actions_.push(EventKind::Close, 0, false);
        return;
    }
    const bool toggle = symbol == XKB_KEY_F11 || ((symbol == XKB_KEY_Return || symbol == XKB_KEY_KP_Enter) && alt);
    if (toggle || symbol == XKB_KEY_F12) {
        swallowed_.insert(code);
        if (toggle) {
            actions_.toggleFullScreen();
        } else {
            actions_.push(EventKind::Screenshot, 0, false);
        }
        return;
    }
    const int virtualKey = VirtualKeyFromKeysym(symbol);
    if (virtualKey == 0) return;
    held_[code] = virtualKey;
    if (++holders_[virtualKey] == 1) actions_.push(EventKind::KeyDown, virtualKey, false);
    if (rateHz_ > 0 && xkb_keymap_key_repeats(keymap_, code)) {
        repeating_ = code;
        nextRepeatMs_ = actions_.now() + static_cast<uint64_t>(delayMs_);
    }
}

void WaylandKeyboard::Release(uint32_t code) {
    if (swallowed_.erase(code)) return;
    auto found = held_.find(code);
    if (found == held_.end()) return;
    const int virtualKey = found->second;
    held_.erase(found);
    if (repeating_ == code) {
        repeating_ = 0;
        nextRepeatMs_ = kNoDeadline;
    }
    if (--holders_[virtualKey] == 0) actions_.push(EventKind::KeyUp, virtualKey, false);
}

void WaylandKeyboard::LetAllGo() {
    held_.clear();
    holders_ = {};
    swallowed_.clear();
    repeating_ = 0;
    nextRepeatMs_ = kNoDeadline;
}

uint64_t WaylandKeyboard::NextRepeatMs() const { return nextRepeatMs_; }

// Every repeat due, each at its own time, however late the wait: the game
// counts them.
void WaylandKeyboard::Repeat(uint64_t nowMs) {
    if (!repeating_ || rateHz_ == 0) return;
    const uint64_t interval = std::max<uint64_t>(1, 1000 / static_cast<uint64_t>(rateHz_));
    // A wait far too late (the machine asleep) sends one, not a flood.
    if (nowMs > nextRepeatMs_ + 1000) nextRepeatMs_ = nowMs;
    while (nextRepeatMs_ <= nowMs) {
        actions_.push(EventKind::KeyDown, held_[repeating_], true);
        nextRepeatMs_ += interval;
    }
}

}  // namespace plat::host::wayland
