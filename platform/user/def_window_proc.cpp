// DefWindowProcA: what a window does with the messages its procedure passes on.
#include "user/focus.h"
#include "user/window_geometry.h"
#include "user/window_table.h"

#include <windows.h>

namespace plat::user {
namespace {

// Alt held: bit 29 of a key message's lParam.
constexpr LPARAM kAltDown = LPARAM{1} << 29;

LRESULT EraseBackground(HWND hwnd, HDC dc) {
    const Window* window = WindowTable::Get().Find(hwnd);
    if (!window || !window->windowClass || !window->windowClass->background) return 0;
    RECT area = window->update;
    if (IsRectEmpty(&area)) area = ClientRect(*window);
    FillRect(dc, &area, window->windowClass->background);
    return 1;
}

}  // namespace
}  // namespace plat::user

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    using plat::user::WindowTable;
    WindowTable& table = WindowTable::Get();
    if (!table.Find(hwnd)) return 0;
    switch (msg) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) table.Deliver(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the top-level window, whichever of its windows has the keyboard.
            if (wParam == VK_F4 && (lParam & plat::user::kAltDown)) {
                PostMessageA(table.TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_ERASEBKGND:
            return plat::user::EraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
        case WM_ACTIVATE: {
            HWND focus = plat::user::FocusState::Get().Focus();
            if (LOWORD(wParam) != WA_INACTIVE && !table.Within(focus, hwnd)) SetFocus(hwnd);
            return 0;
        }
        case WM_PAINT: {
            // Painting nothing still validates, or WM_PAINT would come back for ever.
            PAINTSTRUCT paint;
            if (BeginPaint(hwnd, &paint)) EndPaint(hwnd, &paint);
            return 0;
        }
        default:
            return 0;
    }
}
