// The keyboard focus and the active top-level window.
#pragma once

#include <windows.h>

namespace plat::user {

class FocusState {
public:
    static FocusState& Get();

    HWND Focus() const { return focus_; }
    HWND Active() const { return active_; }

    // SetFocus as the API defines it: the previous holder, or null when the
    // window is stale or being destroyed (then nothing changes).
    HWND Set(HWND hwnd);
    // Before a window is destroyed: a focus inside it moves to its parent
    // (WM_KILLFOCUS, then the parent's WM_SETFOCUS), or to nobody for a
    // top-level window.
    void MoveOutOf(HWND dying);
    // WM_ACTIVATE to the window losing activation and to `hwnd`.
    void Activate(HWND hwnd);
    // The active window is hidden: it loses activation, and the focus if it
    // lies inside it. `notify` sends WM_ACTIVATE(WA_INACTIVE).
    void Deactivate(HWND hwnd, bool notify);
    // The window is gone: forget it without a message.
    void Forget(HWND hwnd);
    void Clear();

private:
    FocusState();
    void Change(HWND from, HWND to);
    HWND focus_ = nullptr;
    HWND active_ = nullptr;
};

}  // namespace plat::user
