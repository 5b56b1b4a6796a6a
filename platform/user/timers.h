// Timers: due times on a fixed grid from SetTimer, at most one WM_TIMER
// pending per timer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace plat::user {

class TimerList {
public:
    static TimerList& Get();

    // Starts or restarts the timer; the identifier SetTimer answers, 0 when refused.
    UINT_PTR Set(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
    bool Kill(HWND hwnd, UINT_PTR id);
    void KillAllOf(HWND hwnd);
    void Clear();

    // The due timer that comes first and matches, as its WM_TIMER message.
    // Taking it moves the timer on to its next grid point after now.
    bool TakeDue(uint64_t now, const std::function<bool(const MSG&)>& matches, bool remove, MSG* msg);
    // When the next timer falls due after `now`; host::kNoDeadline when none will.
    uint64_t NextDeadlineAfter(uint64_t now) const;
    // The procedure of a timer, to check a WM_TIMER before calling it.
    TIMERPROC ProcOf(HWND hwnd, UINT_PTR id) const;

private:
    struct Timer {
        HWND hwnd = nullptr;
        UINT_PTR id = 0;
        TIMERPROC proc = nullptr;
        uint64_t start = 0;
        uint64_t period = 0;
        uint64_t due = 0;
    };
    TimerList();
    Timer* FindTimer(HWND hwnd, UINT_PTR id);
    std::vector<Timer> timers_;  // in creation order, which breaks ties
    UINT_PTR nextThreadTimer_ = 1;
};

}  // namespace plat::user
