// ShowWindow: visibility, repainting, activation, and the host's view of top-level windows.
#include "user/visibility.h"

#include "core/api_call.h"
#include "core/virtual_screen.h"
#include "host/backend.h"
#include "user/focus.h"
#include "user/icons.h"
#include "user/painting.h"
#include "user/window_services.h"
#include "user/window_table.h"

namespace plat::user {
namespace {

// Switches a window's WS_VISIBLE bit and carries the change on to painting, focus and the host.
// ShowWindow notes the old state, filters the command, calls Show or Hide, and then activates the
// window if the command asks for it. Show and Hide can deliver WM_SHOWWINDOW halfway through, and
// its handler may destroy the window, so the handle is looked up again before the work goes on.
// Child windows are repainted but not reported to the host.
void ShowOnHost(HWND hwnd) {
    const Window* window = WindowTable::Get().Find(hwnd);
    if (!window) return;
    host::TopLevelWindow shown;
    shown.id = reinterpret_cast<uintptr_t>(hwnd);
    shown.title = window->title;
    WindowScreenRect(hwnd, &shown.rect);
    if (window->windowClass) {
        HICON icon = window->windowClass->smallIcon ? window->windowClass->smallIcon : window->windowClass->icon;
        IconPixels(icon, &shown.icon, &shown.iconSize);
    }
    host::Host().ShowTopLevel(shown);
    // A new host window shows nothing yet: its next present is the whole window.
    VirtualScreen::Get().ForgetPresented(shown.rect);
}

bool Activates(int command) {
    switch (command) {
        case SW_SHOWNORMAL:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMAXIMIZED:
        case SW_SHOW:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            return true;
        default:
            return false;
    }
}

}  // namespace

void Show(HWND hwnd) {
    WindowTable& table = WindowTable::Get();
    Window* window = table.Find(hwnd);
    if (!window || window->Visible()) return;
    window->style |= WS_VISIBLE;
    table.Deliver(hwnd, WM_SHOWWINDOW, TRUE, 0);
    window = table.Find(hwnd);
    // The handler may also have hidden the window again, and then neither a repaint nor a host
    // window is wanted.
    if (!window || !window->Visible()) return;
    InvalidateTree(hwnd);
    if (!window->IsChild()) ShowOnHost(hwnd);
}

void Hide(HWND hwnd, bool notify) {
    WindowTable& table = WindowTable::Get();
    Window* window = table.Find(hwnd);
    if (!window || !window->Visible()) return;
    const bool topLevel = !window->IsChild();
    RECT covered{};
    // Measured before the handler runs, so the area repainted later is the one the window covered
    // while visible, even if the handler moves it.
    WindowScreenRect(hwnd, &covered);
    window->style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (notify) table.Deliver(hwnd, WM_SHOWWINDOW, FALSE, 0);
    if (!table.Find(hwnd)) return;
    InvalidateBeneath(hwnd, covered);
    if (topLevel) {
        host::Host().HideTopLevel(reinterpret_cast<uintptr_t>(hwnd));
        FocusState::Get().Deactivate(hwnd, notify);
    }
}

}  // namespace plat::user

BOOL WINAPI ShowWindow(HWND hwnd, int command) {
    using plat::user::WindowTable;
    WindowTable& table = WindowTable::Get();
    const plat::user::Window* window = table.Find(hwnd);
    const BOOL wasVisible = window && window->Visible();
    plat::TraceInfallibleCall("ShowWindow", wasVisible, plat::Args(hwnd, command));
    // A window on its way out is not shown again.
    if (!window || command < SW_HIDE || command > SW_SHOWDEFAULT || table.BeingDestroyed(hwnd)) {
        return wasVisible;
    }
    if (command == SW_HIDE) {
        plat::user::Hide(hwnd, true);
        return wasVisible;
    }
    plat::user::Show(hwnd);
    // Show returns at once for a window that is already visible, yet an activating command still
    // activates it here.
    window = table.Find(hwnd);
    if (window && window->Visible() && !window->IsChild() && plat::user::Activates(command)) {
        plat::user::FocusState::Get().Activate(hwnd);
    }
    return wasVisible;
}
