// The names of messages and the trace's message lines.
#include "user/message_trace.h"

#include "core/diagnostics.h"
#include "core/trace_format.h"

namespace plat::user {

// Numbers with no case here leave the switch and get one of the two numeric forms at the end, so a
// caller gets a readable text for any value, PostMessageA's trace arguments included.
std::string MessageName(UINT message) {
    switch (message) {
        case WM_NULL:
            return "WM_NULL";
        case WM_CREATE:
            return "WM_CREATE";
        case WM_DESTROY:
            return "WM_DESTROY";
        case WM_MOVE:
            return "WM_MOVE";
        case WM_SIZE:
            return "WM_SIZE";
        case WM_ACTIVATE:
            return "WM_ACTIVATE";
        case WM_SETFOCUS:
            return "WM_SETFOCUS";
        case WM_KILLFOCUS:
            return "WM_KILLFOCUS";
        case WM_PAINT:
            return "WM_PAINT";
        case WM_CLOSE:
            return "WM_CLOSE";
        case WM_QUIT:
            return "WM_QUIT";
        case WM_ERASEBKGND:
            return "WM_ERASEBKGND";
        case WM_SHOWWINDOW:
            return "WM_SHOWWINDOW";
        case WM_NCCREATE:
            return "WM_NCCREATE";
        case WM_NCDESTROY:
            return "WM_NCDESTROY";
        case WM_KEYDOWN:
            return "WM_KEYDOWN";
        case WM_KEYUP:
            return "WM_KEYUP";
        case WM_CHAR:
            return "WM_CHAR";
        case WM_SYSKEYDOWN:
            return "WM_SYSKEYDOWN";
        case WM_SYSKEYUP:
            return "WM_SYSKEYUP";
        case WM_SYSCOMMAND:
            return "WM_SYSCOMMAND";
        case WM_TIMER:
            return "WM_TIMER";
        default:
            break;
    }
    // WM_USER is 0x400, so 0x405 becomes "WM_USER+5". Numbers from 0x8000 up, and unlisted ones
    // below WM_USER, come out in hexadecimal.
    if (message >= WM_USER && message < 0x8000) return "WM_USER+" + std::to_string(message - WM_USER);
    return trace::Hex(message);
}

void TraceMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Tested first so that no strings are built for a delivery while tracing is off.
    if (!TraceEnabled()) return;
    using trace::Hex;
    // LPARAM is signed, so it is cast to the unsigned type of the same width and a negative value
    // keeps its bit pattern. WPARAM is unsigned already.
    TraceLine("msg hwnd=" + Hex(reinterpret_cast<uintptr_t>(hwnd)) + " " + MessageName(message) + " w=" + Hex(wParam) +
              " l=" + Hex(static_cast<uintptr_t>(lParam)));
}

}  // namespace plat::user
