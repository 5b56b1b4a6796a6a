// The keyboard focus and activation: SetFocus, GetFocus, GetActiveWindow.
#include "user/focus.h"

#include "core/api_call.h"
#include "core/diagnostics.h"
#include "user/window_table.h"

namespace plat::user {

FocusState& FocusState::Get() {
    // Never destroyed, like every service of the layer: the program's static
    // objects may still call in from their destructors.
    static FocusState* const state = new FocusState;
    return *state;
}

FocusState::FocusState() {
    RegisterReset(ResetOrder::Focus, [] { Get().Clear(); });
}

void FocusState::Clear() {
    focus_ = nullptr;
    active_ = nullptr;
}

// The focus variable changes before the messages go out, so handlers of
// either message see the new holder.
void FocusState::Change(HWND from, HWND to) {
    WindowTable& table = WindowTable::Get();
    focus_ = to;
    if (table.Find(from)) table.Deliver(from, WM_KILLFOCUS, reinterpret_cast<WPARAM>(to), 0);
    if (to && focus_ == to && table.Find(to)) {
        table.Deliver(to, WM_SETFOCUS, reinterpret_cast<WPARAM>(from), 0);
    }
}

HWND FocusState::Set(HWND hwnd) {
    WindowTable& table = WindowTable::Get();
    const HWND original = focus_;
    if (hwnd && (!table.Find(hwnd) || table.BeingDestroyed(hwnd))) return nullptr;
    // As on Windows, the focus brings its top-level window to the front first;
    // that window's WM_ACTIVATE may already move the focus.
    if (hwnd) {
        HWND top = table.TopLevelOf(hwnd);
        if (top != active_) Activate(top);
        if (!table.Find(hwnd) || table.BeingDestroyed(hwnd)) return nullptr;
    }
    if (hwnd == focus_) return original;
    HWND previous = focus_;
    Change(previous, hwnd);
    return previous;
}

void FocusState::MoveOutOf(HWND dying) {
    WindowTable& table = WindowTable::Get();
    if (!focus_ || !table.Within(focus_, dying)) return;
    const Window* window = table.Find(dying);
    HWND heir = window && window->IsChild() ? window->parent : nullptr;
    if (heir && table.BeingDestroyed(heir)) heir = nullptr;
    Change(focus_, heir);
}

void FocusState::Activate(HWND hwnd) {
    WindowTable& table = WindowTable::Get();
    HWND previous = active_;
    if (previous == hwnd) return;
    active_ = hwnd;
    if (table.Find(previous)) {
        table.Deliver(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    }
    if (active_ == hwnd) table.Deliver(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
}

void FocusState::Deactivate(HWND hwnd, bool notify) {
    WindowTable& table = WindowTable::Get();
    if (active_ == hwnd) {
        active_ = nullptr;
        if (notify) table.Deliver(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    if (notify && focus_ && table.Within(focus_, hwnd)) Change(focus_, nullptr);
}

void FocusState::Forget(HWND hwnd) {
    if (focus_ == hwnd) focus_ = nullptr;
    if (active_ == hwnd) active_ = nullptr;
}

}  // namespace plat::user

using plat::user::FocusState;

HWND WINAPI SetFocus(HWND hwnd) {
    return plat::Call("SetFocus", HWND{}, plat::Args(hwnd), [&] { return FocusState::Get().Set(hwnd); });
}

HWND WINAPI GetFocus(void) { return FocusState::Get().Focus(); }

HWND WINAPI GetActiveWindow(void) { return FocusState::Get().Active(); }
