// Timers: due times on a fixed grid from SetTimer, at most one WM_TIMER
// pending per timer. While held for a script's ticks they fall due only when
// a tick is released, one WM_TIMER a tick.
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

    // Held: no timer falls due on the clock; ReleaseTick makes one due.
    void HoldForTicks(bool held);
    // The timer that falls due first gets one WM_TIMER, due at once. With no
    // timer there is nothing to give and the tick is dropped; so is a tick
    // whose timers are all killed before it is taken.
    void ReleaseTick();
    // A released tick is waiting to be taken.
    bool TickPending() const { return tickReleased_; }
    // Called with the clock's time for every WM_TIMER taken off the queue.
    void OnTaken(std::function<void(uint64_t now)> listener) { onTaken_ = std::move(listener); }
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
    bool held_ = false;
    bool tickReleased_ = false;
    std::function<void(uint64_t)> onTaken_;
};

}  // namespace plat::user
