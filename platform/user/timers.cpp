// SetTimer and KillTimer, and the choice of the next WM_TIMER.
#include "user/timers.h"

#include "core/api_call.h"
#include "core/diagnostics.h"
#include "host/backend.h"
#include "user/window_table.h"

#include <algorithm>

namespace plat::user {
namespace {

// As on Windows (USER_TIMER_MINIMUM and USER_TIMER_MAXIMUM): shorter periods,
// zero included, become 10 ms.
constexpr uint64_t kMinimumPeriod = 10;
constexpr uint64_t kMaximumPeriod = 0x7FFFFFFF;

}  // namespace

TimerList& TimerList::Get() {
    // Never destroyed, like every service of the layer: the program's static
    // objects may still call in from their destructors.
    static TimerList* const list = new TimerList;
    return *list;
}

TimerList::TimerList() {
    RegisterReset(ResetOrder::Timers, [] { Get().Clear(); });
}

void TimerList::Clear() {
    CountLive(LiveKind::Timer, -static_cast<int>(timers_.size()));
    timers_.clear();
    nextThreadTimer_ = 1;
    tickReleased_ = false;
}

TimerList::Timer* TimerList::FindTimer(HWND hwnd, UINT_PTR id) {
    auto it =
        std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return it == timers_.end() ? nullptr : &*it;
}

UINT_PTR TimerList::Set(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd && !WindowTable::Get().Find(hwnd)) return 0;
    Timer* timer = FindTimer(hwnd, id);
    if (!hwnd && !timer) {
        // A thread timer gets an identifier of its own.
        while (FindTimer(nullptr, nextThreadTimer_)) ++nextThreadTimer_;
        id = nextThreadTimer_++;
    }
    if (!timer) {
        timers_.push_back(Timer{hwnd, id});
        timer = &timers_.back();
        CountLive(LiveKind::Timer, 1);
    }
    timer->proc = proc;
    timer->period = std::clamp<uint64_t>(elapse, kMinimumPeriod, kMaximumPeriod);
    timer->start = host::Host().NowMs();
    timer->due = timer->start + timer->period;
    // A window timer with identifier 0 still answers non-zero for success.
    return id == 0 ? 1 : id;
}

bool TimerList::Kill(HWND hwnd, UINT_PTR id) {
    auto it =
        std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    CountLive(LiveKind::Timer, -1);
    if (timers_.empty()) tickReleased_ = false;
    return true;
}

void TimerList::KillAllOf(HWND hwnd) {
    auto dead = std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.hwnd == hwnd; });
    CountLive(LiveKind::Timer, -static_cast<int>(timers_.end() - dead));
    timers_.erase(dead, timers_.end());
    if (timers_.empty()) tickReleased_ = false;
}

bool TimerList::TakeDue(uint64_t now, const std::function<bool(const MSG&)>& matches, bool remove, MSG* msg) {
    if (held_ && !tickReleased_) return false;
    Timer* first = nullptr;
    MSG candidate{};
    for (Timer& timer : timers_) {
        // A released tick goes to the timer that would have fallen due first.
        if ((!held_ && timer.due > now) || (first && timer.due >= first->due)) continue;
        MSG message{timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc), 0, {}};
        if (!matches(message)) continue;
        first = &timer;
        candidate = message;
    }
    if (!first) return false;
    if (remove) {
        // Late by several periods: one message, then on to the next grid point.
        uint64_t periods = (now - first->start) / first->period + 1;
        first->due = first->start + periods * first->period;
        tickReleased_ = false;
        if (onTaken_) onTaken_(now);
    }
    *msg = candidate;
    return true;
}

void TimerList::HoldForTicks(bool held) {
    held_ = held;
    tickReleased_ = false;
}

void TimerList::ReleaseTick() { tickReleased_ = !timers_.empty(); }

uint64_t TimerList::NextDeadlineAfter(uint64_t now) const {
    if (held_) return host::kNoDeadline;
    uint64_t deadline = host::kNoDeadline;
    for (const Timer& timer : timers_) {
        if (timer.due > now) deadline = std::min(deadline, timer.due);
    }
    return deadline;
}

TIMERPROC TimerList::ProcOf(HWND hwnd, UINT_PTR id) const {
    auto it =
        std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return it == timers_.end() ? nullptr : it->proc;
}

}  // namespace plat::user

using plat::user::TimerList;

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    return plat::Call("SetTimer", UINT_PTR{0}, plat::Args(hwnd, id, elapse),
                      [&] { return TimerList::Get().Set(hwnd, id, elapse, proc); });
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
    return plat::Call("KillTimer", FALSE, plat::Args(hwnd, id), [&] { return TimerList::Get().Kill(hwnd, id); });
}
