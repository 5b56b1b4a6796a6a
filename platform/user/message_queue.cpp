// The message queue: what comes next, and the host's input on its way in.
#include "user/message_queue.h"

#include "core/diagnostics.h"
#include "user/focus.h"
#include "user/keyboard.h"
#include "user/painting.h"
#include "user/timers.h"
#include "user/window_table.h"

namespace plat::user {
namespace {

const HWND kThreadOnly = reinterpret_cast<HWND>(-1);

DWORD Now() { return static_cast<DWORD>(host::Host().NowMs()); }

}  // namespace

bool MessageFilter::InRange(UINT message) const {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool MessageFilter::Matches(const MSG& msg) const {
    if (!InRange(msg.message)) return false;
    if (hwnd == kThreadOnly) return msg.hwnd == nullptr;
    return !hwnd || WindowTable::Get().Within(msg.hwnd, hwnd);
}

MessageQueue& MessageQueue::Get() {
    // Never destroyed, like every service of the layer: the program's static
    // objects may still call in from their destructors.
    static MessageQueue* const queue = new MessageQueue;
    return *queue;
}

MessageQueue::MessageQueue() {
    RegisterReset(ResetOrder::MessageQueue, [] { Get().Clear(); });
}

void MessageQueue::Clear() {
    posted_.clear();
    quit_ = false;
    quitCode_ = 0;
    input_.clear();
}

void MessageQueue::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    posted_.push_back(MSG{hwnd, message, wParam, lParam, Now(), {}});
}

void MessageQueue::RequestQuit(int exitCode) {
    quit_ = true;
    quitCode_ = exitCode;
}

void MessageQueue::QueueKey(int virtualKey, bool down) {
    KeyboardState& keys = KeyboardState::Get();
    const bool wasDown = keys.Held(virtualKey);
    keys.Set(virtualKey, down);
    const bool alt = keys.Held(VK_MENU);
    Input input;
    input.message = KeyboardState::MessageFor(down, alt);
    input.virtualKey = virtualKey;
    input.lParam = KeyboardState::KeyLParam(down, wasDown, alt);
    input.time = Now();
    input_.push_back(input);
    ++accepted_;
}

void MessageQueue::Accept(const host::HostEvent& event) {
    switch (event.kind) {
        case host::EventKind::KeyDown:
            QueueKey(event.virtualKey, true);
            break;
        case host::EventKind::KeyUp:
            QueueKey(event.virtualKey, false);
            break;
        case host::EventKind::FocusLost:
            for (int key : KeyboardState::Get().ReleaseAll()) {
                KeyboardState::Get().Set(key, true);
                QueueKey(key, false);
            }
            break;
        case host::EventKind::Close:
        case host::EventKind::Screenshot:
            // Host input carries them out in their turn (ReachedMark).
            break;
    }
}

bool MessageQueue::TakePosted(const MessageFilter& filter, bool remove, MSG* msg) {
    const WindowTable& table = WindowTable::Get();
    for (auto it = posted_.begin(); it != posted_.end();) {
        // Messages for a window that has died since are dropped.
        if (it->hwnd && !table.Find(it->hwnd)) {
            it = posted_.erase(it);
            continue;
        }
        if (filter.Matches(*it)) {
            *msg = *it;
            if (remove) posted_.erase(it);
            return true;
        }
        ++it;
    }
    return false;
}

bool MessageQueue::ReachedMark(uint64_t mark) {
    if (quit_) return false;
    const WindowTable& table = WindowTable::Get();
    for (const MSG& posted : posted_) {
        if (!posted.hwnd || table.Find(posted.hwnd)) return false;
    }
    // Keys typed while no window has the focus go nowhere, as TakeInput would find.
    uint64_t taken = accepted_ - input_.size();
    while (taken < mark && !FocusState::Get().Focus()) {
        input_.pop_front();
        ++taken;
    }
    return taken >= mark;
}

bool MessageQueue::TakeInput(const MessageFilter& filter, bool remove, MSG* msg) {
    while (!input_.empty()) {
        const Input& head = input_.front();
        HWND focus = FocusState::Get().Focus();
        // Keys typed while no window has the focus go nowhere.
        if (!focus) {
            input_.pop_front();
            continue;
        }
        MSG key{focus, head.message, static_cast<WPARAM>(head.virtualKey), head.lParam, head.time, {}};
        // Input keeps its order: a key that does not match holds back the ones after it.
        if (!filter.Matches(key)) return false;
        *msg = key;
        if (remove) input_.pop_front();
        return true;
    }
    return false;
}

bool MessageQueue::Take(const MessageFilter& filter, bool remove, MSG* msg) {
    if (TakePosted(filter, remove, msg)) return true;
    if (quit_ && filter.InRange(WM_QUIT)) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode_), 0, Now(), {}};
        if (remove) quit_ = false;
        return true;
    }
    if (TakeInput(filter, remove, msg)) return true;
    HWND paint = NextWindowToPaint([&](HWND hwnd) { return filter.Matches(MSG{hwnd, WM_PAINT, 0, 0, 0, {}}); });
    if (paint) {
        *msg = MSG{paint, WM_PAINT, 0, 0, Now(), {}};
        return true;
    }
    const uint64_t now = host::Host().NowMs();
    if (TimerList::Get().TakeDue(
            now, [&](const MSG& m) { return filter.Matches(m); }, remove, msg)) {
        msg->time = static_cast<DWORD>(now);
        return true;
    }
    return false;
}

}  // namespace plat::user
