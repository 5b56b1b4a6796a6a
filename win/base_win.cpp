// BaseWin: creation with a client-area size, binding on the first message, and
// the thin per-window wrappers of the platform calls.
#include "win/base_win.h"

#include "app/app_instance.h"

BaseWin* BaseWin::s_creating = nullptr;

BaseWin::BaseWin() : hwnd(nullptr) {}

// Normally the window is gone by now. If not, it is unbound first, so that its
// destruction messages never reach this half-destroyed object.
BaseWin::~BaseWin() {
    if (hwnd != nullptr) ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    BaseWin::Destroy();
}

// A window that refuses to go is cut loose from this object, which its owner
// is about to delete: from then on its messages get the default handling.
void BaseWin::Destroy() {
    if (hwnd == nullptr) return;
    if (!::DestroyWindow(hwnd)) ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    hwnd = nullptr;
}

bool BaseWin::Create(DWORD exStyle, LPCSTR windowName, DWORD style, int x, int y, int clientWidth, int clientHeight,
                     BaseWin* parent, HMENU menu) {
    s_creating = this;
    RECT outer;
    ::SetRect(&outer, 0, 0, clientWidth, clientHeight);
    const BOOL hasMenu = (style & WS_CHILD) == 0 && menu != nullptr;
    ::AdjustWindowRectEx(&outer, style, hasMenu, exStyle);
    hwnd = ::CreateWindowExA(exStyle, GetClassName(), windowName, style, x, y, outer.right - outer.left,
                             outer.bottom - outer.top, HandleOf(parent), menu, GetAppInstance(), nullptr);
    // Bound by now or never: forget the object so no later unbound window can
    // be bound to it, whatever becomes of it.
    s_creating = nullptr;
    return hwnd != nullptr;
}

LRESULT BaseWin::DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(hwnd, msg, wParam, lParam);
}

BOOL BaseWin::ShowWindow(int showCommand) { return ::ShowWindow(hwnd, showCommand); }

BOOL BaseWin::UpdateWindow() { return ::UpdateWindow(hwnd); }

BaseWin* BaseWin::SetFocus() { return FromHandle(::SetFocus(hwnd)); }

HDC BaseWin::BeginPaint(PAINTSTRUCT* paint) { return ::BeginPaint(hwnd, paint); }

BOOL BaseWin::EndPaint(PAINTSTRUCT* paint) { return ::EndPaint(hwnd, paint); }

BOOL BaseWin::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return ::PostMessageA(hwnd, msg, wParam, lParam); }

UINT_PTR BaseWin::SetTimer(UINT_PTR id, UINT elapse) { return ::SetTimer(hwnd, id, elapse, nullptr); }

BOOL BaseWin::KillTimer(UINT_PTR id) { return ::KillTimer(hwnd, id); }

BOOL BaseWin::GetClientRect(RECT* rect) { return ::GetClientRect(hwnd, rect); }

BOOL BaseWin::InvalidateRect(BOOL erase) { return ::InvalidateRect(hwnd, nullptr, erase); }

// RECT is converted corner by corner through POINT copies rather than by
// reinterpreting it as two POINTs.
BOOL BaseWin::ClientToScreen(RECT* rect) {
    POINT topLeft{rect->left, rect->top};
    POINT bottomRight{rect->right, rect->bottom};
    ::ClientToScreen(hwnd, &topLeft);
    const BOOL result = ::ClientToScreen(hwnd, &bottomRight);
    ::SetRect(rect, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    return result;
}

BOOL BaseWin::ScreenToClient(RECT* rect) {
    POINT topLeft{rect->left, rect->top};
    POINT bottomRight{rect->right, rect->bottom};
    ::ScreenToClient(hwnd, &topLeft);
    const BOOL result = ::ScreenToClient(hwnd, &bottomRight);
    ::SetRect(rect, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    return result;
}

BaseWin* BaseWin::GetParentWin() { return FromHandle(::GetParent(hwnd)); }

BaseWin* BaseWin::GetTopWin() {
    HWND top = hwnd;
    for (HWND parent = ::GetParent(top); parent != nullptr; parent = ::GetParent(top)) top = parent;
    return FromHandle(top);
}

BaseWin* BaseWin::FromHandle(HWND handle) {
    if (handle == nullptr) return nullptr;
    return reinterpret_cast<BaseWin*>(::GetWindowLongPtrA(handle, GWLP_USERDATA));
}

HWND BaseWin::HandleOf(const BaseWin* win) { return win != nullptr ? win->hwnd : nullptr; }

LRESULT CALLBACK SharedWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    BaseWin* win = BaseWin::FromHandle(window);
    if (win == nullptr) {
        win = BaseWin::s_creating;
        // Only windows made by Create reach here; anything else gets the default.
        if (win == nullptr) return ::DefWindowProcA(window, msg, wParam, lParam);
        ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(win));
        win->hwnd = window;
    }
    return win->WindowProc(msg, wParam, lParam);
}
