// The program's one message queue: posted messages, the quit request, input
// from the host, and the paint and timer messages made when they are due.
#pragma once

#include "host/backend.h"

#include <windows.h>

#include <deque>
#include <string>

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
    // An event from the host: the key state changes now; the key message is
    // routed to the focus window when it is taken.
    void Accept(const host::HostEvent& event);

    // Takes the next message, in this order: posted (FIFO), the quit request,
    // input, WM_PAINT, WM_TIMER. Closes and captures in the input are carried
    // out on the way. False when nothing is due.
    bool Take(const MessageFilter& filter, bool remove, MSG* msg);
    void Clear();

private:
    struct Input {
        host::EventKind kind = host::EventKind::KeyDown;
        UINT message = 0;
        int virtualKey = 0;
        LPARAM lParam = 0;
        DWORD time = 0;
        std::string path;
    };
    MessageQueue();
    bool TakePosted(const MessageFilter& filter, bool remove, MSG* msg);
    // Carries out closes and captures at the head of the input; true when it did.
    bool RunHostRequest();
    bool TakeInput(const MessageFilter& filter, bool remove, MSG* msg);
    void QueueKey(int virtualKey, bool down);

    std::deque<MSG> posted_;
    bool quit_ = false;
    int quitCode_ = 0;
    std::deque<Input> input_;
};

}  // namespace plat::user
