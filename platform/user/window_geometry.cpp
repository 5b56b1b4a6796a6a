// Window geometry: AdjustWindowRectEx, client and window rectangles, point
// conversions and the screen metrics.
#include "user/window_geometry.h"

#include "core/virtual_screen.h"
#include "user/window_services.h"
#include "user/window_table.h"

#include <algorithm>

namespace plat::user {
namespace {

// Our frame metrics, fixed: no themes, no DPI scaling.
constexpr int kBorder = 1;        // WS_BORDER alone
constexpr int kDialogFrame = 3;   // WS_DLGFRAME, WS_CAPTION, WS_EX_DLGMODALFRAME
constexpr int kSizingFrame = 4;   // WS_THICKFRAME
constexpr int kClientEdge = 2;    // WS_EX_CLIENTEDGE
constexpr int kCaption = 19;      // the caption bar of WS_CAPTION
constexpr int kToolCaption = 15;  // the same with WS_EX_TOOLWINDOW
constexpr int kMenuBar = 19;

}  // namespace

// Picks one base frame, WS_THICKFRAME before the dialog frames before WS_BORDER, then adds the
// client edge on all four sides and the caption and menu at the top only. WS_OVERLAPPEDWINDOW with
// a menu gives 4 on the left, right and bottom, and 4 + 19 + 19 = 42 at the top.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu) {
    int frame = 0;
    if (style & WS_THICKFRAME) {
        frame = kSizingFrame;
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        frame = kDialogFrame;
    } else if (style & WS_BORDER) {
        frame = kBorder;
    }
    if (exStyle & WS_EX_CLIENTEDGE) frame += kClientEdge;
    RECT insets{frame, frame, frame, frame};
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set. A plain non-zero
    // test would give a caption to a window with only a border.
    if ((style & WS_CAPTION) == WS_CAPTION) insets.top += (exStyle & WS_EX_TOOLWINDOW) ? kToolCaption : kCaption;
    if (menu) insets.top += kMenuBar;
    return insets;
}

RECT ClientInsets(const Window& window) { return FrameInsets(window.style, window.exStyle, window.hasMenu); }

RECT ClientRect(const Window& window) {
    RECT insets = ClientInsets(window);
    LONG width = (window.rect.right - window.rect.left) - insets.left - insets.right;
    LONG height = (window.rect.bottom - window.rect.top) - insets.top - insets.bottom;
    // A window smaller than its frame gets an empty client area, not a negative one: width 6 with
    // insets of 4 on each side gives -2, raised to 0.
    return RECT{0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
}

// ClientScreenRect leaves the rectangle untouched when it fails, so an unknown handle yields (0,
// 0).
POINT ClientOrigin(HWND hwnd) {
    RECT client{};
    ClientScreenRect(hwnd, &client);
    return POINT{client.left, client.top};
}

bool WindowScreenRect(HWND hwnd, RECT* rect) {
    const WindowTable& table = WindowTable::Get();
    const Window* window = table.Find(hwnd);
    if (!window || !rect) return false;
    *rect = window->rect;
    // A child's rectangle is stored relative to its parent's client area. ClientOrigin comes back
    // to this function for the parent, so the offsets add up through all ancestors: a child at
    // (10, 5) in a client area starting at (104, 123) lands at (114, 128).
    if (window->IsChild() && table.Find(window->parent)) {
        POINT origin = ClientOrigin(window->parent);
        OffsetRect(rect, origin.x, origin.y);
    }
    return true;
}

bool ClientScreenRect(HWND hwnd, RECT* rect) {
    const Window* window = WindowTable::Get().Find(hwnd);
    RECT outer{};
    if (!window || !rect || !WindowScreenRect(hwnd, &outer)) return false;
    RECT insets = ClientInsets(*window);
    RECT client = ClientRect(*window);
    *rect = RECT{outer.left + insets.left, outer.top + insets.top, outer.left + insets.left + client.right,
                 outer.top + insets.top + client.bottom};
    return true;
}

}  // namespace plat::user

using plat::user::WindowTable;

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    // Grows a client rectangle by the same insets that ClientRect takes off. With WS_CAPTION and
    // no menu, {0, 0, 200, 100} becomes {-3, -22, 203, 103}.
    RECT insets = plat::user::FrameInsets(style, exStyle, menu != FALSE);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
    const plat::user::Window* window = WindowTable::Get().Find(hwnd);
    if (!window || !rect) return FALSE;
    *rect = plat::user::ClientRect(*window);
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) { return plat::user::WindowScreenRect(hwnd, rect); }

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
    // The handle is checked first because ClientOrigin's (0, 0) for an unknown window would look
    // like a successful conversion.
    if (!point || !WindowTable::Get().Find(hwnd)) return FALSE;
    POINT origin = plat::user::ClientOrigin(hwnd);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
    if (!point || !WindowTable::Get().Find(hwnd)) return FALSE;
    POINT origin = plat::user::ClientOrigin(hwnd);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int WINAPI GetSystemMetrics(int index) {
    const plat::VirtualScreen& screen = plat::VirtualScreen::Get();
    switch (index) {
        case SM_CXSCREEN:
            return screen.Width();
        case SM_CYSCREEN:
            return screen.Height();
        default:
            return 0;
    }
}
