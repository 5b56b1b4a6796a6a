// Reading and changing a window's properties: the long values, the parent,
// whether it exists and whether it is visible.
#include "core/api_call.h"
#include "user/window_table.h"

#include <windows.h>

using plat::user::Window;
using plat::user::WindowTable;

LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
    const Window* window = WindowTable::Get().Find(hwnd);
    if (!window) return 0;
    switch (index) {
        case GWLP_USERDATA:
            return window->userData;
        case GWL_STYLE:
            return static_cast<LONG>(window->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(window->exStyle);
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(window->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(window->instance);
        case GWLP_ID:
            return window->id;
        default:
            return 0;
    }
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    return plat::Call("SetWindowLongPtrA", LONG_PTR{0}, plat::Args(hwnd, index, value), [&]() -> LONG_PTR {
        Window* window = WindowTable::Get().Find(hwnd);
        if (!window) return 0;
        LONG_PTR previous = 0;
        switch (index) {
            case GWLP_USERDATA:
                previous = window->userData;
                window->userData = value;
                break;
            case GWL_STYLE:
                previous = static_cast<LONG>(window->style);
                window->style = static_cast<DWORD>(value);
                break;
            case GWL_EXSTYLE:
                previous = static_cast<LONG>(window->exStyle);
                window->exStyle = static_cast<DWORD>(value);
                break;
            case GWLP_WNDPROC:
                // A null procedure would leave the window deaf: refused.
                previous = reinterpret_cast<LONG_PTR>(window->proc);
                if (value)
                    window->proc = reinterpret_cast<WNDPROC>(value);
                else
                    previous = 0;
                break;
            case GWLP_HINSTANCE:
                previous = reinterpret_cast<LONG_PTR>(window->instance);
                window->instance = reinterpret_cast<HINSTANCE>(value);
                break;
            case GWLP_ID:
                previous = window->id;
                window->id = value;
                break;
            default:
                break;
        }
        return previous;
    });
}

HWND WINAPI GetParent(HWND hwnd) {
    const WindowTable& table = WindowTable::Get();
    const Window* window = table.Find(hwnd);
    if (!window) return nullptr;
    // A child's parent; for a pop-up, as on Windows, the window that owns it.
    if (window->IsChild()) return table.Find(window->parent) ? window->parent : nullptr;
    // The owner is looked up so that the handle of a destroyed window is not passed on. A
    // top-level window without WS_POPUP answers null even if it has an owner.
    if (window->style & WS_POPUP) return table.Find(window->owner) ? window->owner : nullptr;
    return nullptr;
}

// The handle is released only after WM_NCDESTROY has been delivered, so handlers running during
// destruction still get TRUE.
BOOL WINAPI IsWindow(HWND hwnd) { return WindowTable::Get().Find(hwnd) != nullptr; }

BOOL WINAPI IsWindowVisible(HWND hwnd) { return WindowTable::Get().VisibleChain(hwnd); }
