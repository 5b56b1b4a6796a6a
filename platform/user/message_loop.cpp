// GetMessageA and its companions: taking, translating, dispatching, sending
// and posting messages, and waiting in the host when nothing is due.
#include "core/api_call.h"
#include "core/virtual_screen.h"
#include "host/backend.h"
#include "user/host_input.h"
#include "user/keyboard.h"
#include "user/message_queue.h"
#include "user/message_trace.h"
#include "user/timers.h"
#include "user/window_services.h"
#include "user/window_table.h"

#include <windows.h>

namespace plat::user {
namespace {

// Hands everything the host has for us by now to the queue, without waiting.
void PumpHost() { HostInput::Get().Pump(); }

// Before the program waits, the host shows what changed since last time
// (core/virtual_screen.h), each window its part.
void PresentChanges() {
    VirtualScreen& screen = VirtualScreen::Get();
    const ScreenChanges changes = screen.TakeChanges();
    if (changes.Empty()) return;
    const WindowTable& table = WindowTable::Get();
    for (HWND hwnd : std::vector<HWND>(table.TopLevel())) {
        RECT rect{};
        if (!table.VisibleChain(hwnd) || !WindowScreenRect(hwnd, &rect)) continue;
        const ScreenChanges part = changes.Within(rect, -rect.left, -rect.top);
        if (!part.Empty()) host::Host().Present(reinterpret_cast<uintptr_t>(hwnd), screen.View(), rect, part);
    }
}

bool ValidFilterWindow(HWND hwnd) {
    return !hwnd || hwnd == reinterpret_cast<HWND>(-1) || WindowTable::Get().Find(hwnd);
}

// The character a key makes, or 0 for keys that make none.
WPARAM CharacterOf(WPARAM virtualKey) {
    const bool shift = KeyboardState::Get().Held(VK_SHIFT);
    if (virtualKey >= 'A' && virtualKey <= 'Z') return shift ? virtualKey : virtualKey - 'A' + 'a';
    if (virtualKey >= '0' && virtualKey <= '9') return virtualKey;
    switch (virtualKey) {
        case VK_SPACE:
            return ' ';
        case VK_RETURN:
            return '\r';
        case VK_ESCAPE:
            return 0x1B;
        case VK_BACK:
            return '\b';
        case VK_TAB:
            return '\t';
        default:
            return 0;
    }
}

}  // namespace
}  // namespace plat::user

using plat::user::MessageFilter;
using plat::user::MessageQueue;
using plat::user::WindowTable;

BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    // A loop that dispatches on -1 then dispatches nothing rather than stale bytes.
    if (msg) *msg = MSG{};
    return plat::Call("GetMessageA", BOOL{-1}, plat::Args(hwnd, filterMin, filterMax), [&]() -> BOOL {
        if (!msg || !plat::user::ValidFilterWindow(hwnd)) return -1;
        const MessageFilter filter{hwnd, filterMin, filterMax};
        plat::host::Backend& backend = plat::host::Host();
        for (;;) {
            // Read before taking: a timer that falls due while the changes are presented must still wake the wait.
            const uint64_t checked = backend.NowMs();
            plat::user::PumpHost();
            if (MessageQueue::Get().Take(filter, true, msg)) break;
            plat::user::PresentChanges();
            plat::user::HostInput::Get().Wait(plat::user::TimerList::Get().NextDeadlineAfter(checked));
        }
        return msg->message != WM_QUIT;
    });
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg || !plat::user::ValidFilterWindow(hwnd)) return FALSE;
    plat::user::PumpHost();
    return MessageQueue::Get().Take(MessageFilter{hwnd, filterMin, filterMax}, (removeFlags & PM_REMOVE) != 0, msg);
}

// Non-zero for every key message, whether or not it made a character.
BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    switch (msg->message) {
        case WM_KEYDOWN:
            if (const WPARAM character = plat::user::CharacterOf(msg->wParam)) {
                MessageQueue::Get().Post(msg->hwnd, WM_CHAR, character, msg->lParam);
            }
            return TRUE;
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            return TRUE;
        default:
            return FALSE;
    }
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a procedure that SetTimer was really given is called.
        TIMERPROC proc = plat::user::TimerList::Get().ProcOf(msg->hwnd, msg->wParam);
        if (proc && reinterpret_cast<LPARAM>(proc) == msg->lParam)
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    return WindowTable::Get().Deliver(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowTable::Get().Deliver(hwnd, message, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto arguments = plat::Args(hwnd, plat::user::MessageName(message), wParam, lParam);
    return plat::Call("PostMessageA", FALSE, arguments, [&] {
        if (hwnd && !WindowTable::Get().Find(hwnd)) return FALSE;
        MessageQueue::Get().Post(hwnd, message, wParam, lParam);
        return TRUE;
    });
}

void WINAPI PostQuitMessage(int exitCode) {
    MessageQueue::Get().RequestQuit(exitCode);
    plat::TraceInfallibleCall("PostQuitMessage", 0, plat::Args(exitCode));
}
