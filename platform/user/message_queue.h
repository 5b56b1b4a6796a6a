// The program's one message queue: posted messages, the quit request, input
// from the host, and the paint and timer messages made when they are due.
#pragma once

#include "host/backend.h"

#include <windows.h>

#include <cstdint>
#include <deque>

namespace plat::user {

// Which messages GetMessageA and PeekMessageA may take.
struct MessageFilter {
    HWND hwnd = nullptr;  // null: any; (HWND)-1: thread messages only; else the window and its children
    UINT first = 0;       // 0, 0: every message
    UINT last = 0;

    bool InRange(UINT message) const;
    bool Matches(const MSG& msg) const;
};

class MessageQueue {
public:
    static MessageQueue& Get();

    void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void RequestQuit(int exitCode);
    // A key event from the host: the key state changes now; the key message
    // is routed to the focus window when it is taken.
    void Accept(const host::HostEvent& event);
    // A point in the order of the input, for what the host does in turn
    // with it (user/host_input.h): everything accepted so far lies before it.
    uint64_t InputMark() const { return accepted_; }
    // Key messages accepted and not yet taken.
    size_t InputWaiting() const { return input_.size(); }
    // True when nothing the program has yet to take comes before `mark`: no
    // posted message, no quit, no key accepted before it (keys with no focus
    // window to go to are dropped, as taking them would).
    bool ReachedMark(uint64_t mark);

    // Takes the next message, in this order: posted (FIFO), the quit request,
    // input, WM_PAINT, WM_TIMER. False when nothing is due.
    bool Take(const MessageFilter& filter, bool remove, MSG* msg);
    void Clear();

private:
    struct Input {
        UINT message = 0;
        int virtualKey = 0;
        LPARAM lParam = 0;
        DWORD time = 0;
    };
    MessageQueue();
    bool TakePosted(const MessageFilter& filter, bool remove, MSG* msg);
    bool TakeInput(const MessageFilter& filter, bool remove, MSG* msg);
    void QueueKey(int virtualKey, bool down);

    std::deque<MSG> posted_;
    bool quit_ = false;
    int quitCode_ = 0;
    std::deque<Input> input_;
    uint64_t accepted_ = 0;  // keys ever queued; the ones taken are accepted_ - input_.size()
};

}  // namespace plat::user
