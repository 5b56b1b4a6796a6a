// Painting: update regions, BeginPaint/EndPaint, UpdateWindow and the window
// device contexts.
#include "user/painting.h"

#include "core/api_call.h"
#include "core/region.h"
#include "gdi/gdi_services.h"
#include "user/window_geometry.h"
#include "user/window_services.h"
#include "user/window_table.h"

#include <algorithm>

namespace plat::user {
namespace {

// Invalidates the part of `area` (screen coordinates) that the window's
// client area and those of its shown descendants cover.
void InvalidateScreenArea(HWND hwnd, const RECT& area) {
    const WindowTable& table = WindowTable::Get();
    const Window* window = table.Find(hwnd);
    RECT client{};
    // Returning here also skips the children, so nothing inside a hidden window is marked.
    if (!window || !window->Visible() || !ClientScreenRect(hwnd, &client)) return;
    RECT hit = RectIntersect(client, area);
    if (!RectEmpty(hit)) {
        // Update regions are kept in client coordinates. With the client area at (100, 50) on the
        // screen, a hit of (120, 60, 150, 90) is stored as (20, 10, 50, 40).
        RECT local = RectOffset(hit, -client.left, -client.top);
        Invalidate(hwnd, &local, true);
    }
    // The children are tried even when the window's own hit is empty, and each clips the full
    // `area` for itself.
    for (HWND child : std::vector<HWND>(window->children)) InvalidateScreenArea(child, area);
}

// Subtracts a rectangle from a bounding box where the rest is still a
// rectangle; otherwise the box stays as it is (repainting more is harmless).
RECT SubtractFromBox(const RECT& box, const RECT& cut) {
    RECT hit = RectIntersect(box, cut);
    if (RectEmpty(hit)) return box;
    bool fullWidth = hit.left == box.left && hit.right == box.right;
    bool fullHeight = hit.top == box.top && hit.bottom == box.bottom;
    if (fullWidth && fullHeight) return RECT{0, 0, 0, 0};
    RECT rest = box;
    // Only a cut that spans one dimension and touches an edge shrinks the box: (0, 0, 100, 80)
    // less (0, 0, 100, 30) leaves (0, 30, 100, 80). A band through the middle or a bite from a
    // corner falls through all four cases and leaves the box whole.
    if (fullWidth && hit.top == box.top)
        rest.top = hit.bottom;
    else if (fullWidth && hit.bottom == box.bottom)
        rest.bottom = hit.top;
    else if (fullHeight && hit.left == box.left)
        rest.left = hit.right;
    else if (fullHeight && hit.right == box.right)
        rest.right = hit.left;
    return rest;
}

// Searches depth first, the window before its children, and a hidden window cuts off its whole
// subtree. `matches` runs while the child lists are being walked, so it must not create or destroy
// windows.
HWND FirstToPaint(HWND hwnd, const std::function<bool(HWND)>& matches) {
    const WindowTable& table = WindowTable::Get();
    const Window* window = table.Find(hwnd);
    if (!window || !window->Visible()) return nullptr;
    if (!RectEmpty(window->update) && matches(hwnd)) return hwnd;
    for (HWND child : window->children) {
        if (HWND found = FirstToPaint(child, matches)) return found;
    }
    return nullptr;
}

// Sends WM_ERASEBKGND when an erase is pending; true when the procedure erased.
bool EraseBackground(HWND hwnd, HDC dc) {
    WindowTable& table = WindowTable::Get();
    Window* window = table.Find(hwnd);
    if (!window || !window->erasePending) return false;
    // Cleared before the delivery, so that an erase requested by the procedure itself is not lost
    // here. The record is not touched afterwards, since the procedure may destroy the window.
    window->erasePending = false;
    return table.Deliver(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
}

}  // namespace

void Invalidate(HWND hwnd, const RECT* clientRect, bool erase) {
    Window* window = WindowTable::Get().Find(hwnd);
    if (!window) return;
    RECT client = ClientRect(*window);
    RECT area = clientRect ? RectIntersect(*clientRect, client) : client;
    if (RectEmpty(area)) return;
    // The region is a single bounding box, so two distant areas also mark what lies between them:
    // (0, 0, 10, 10) and (50, 50, 60, 60) give (0, 0, 60, 60).
    window->update = RectUnion(window->update, area);
    // The flag is only ever set here; a later call without erase does not cancel an erase already
    // pending.
    if (erase) window->erasePending = true;
}

// The visibility of the starting window is left to the caller; only its descendants are tested,
// and a hidden child takes its own subtree out.
void InvalidateTree(HWND hwnd) {
    Window* window = WindowTable::Get().Find(hwnd);
    if (!window) return;
    Invalidate(hwnd, nullptr, true);
    for (HWND child : std::vector<HWND>(window->children)) {
        const Window* record = WindowTable::Get().Find(child);
        if (record && record->Visible()) InvalidateTree(child);
    }
}

// Climbs from the window to its top-level ancestor, marking at each level the siblings below and
// then the parent's client area. The window must still be in the table and in its parent's list:
// without a record nothing is marked, and without a list entry the siblings above are marked too.
void InvalidateBeneath(HWND hwnd, const RECT& screenRect) {
    const WindowTable& table = WindowTable::Get();
    for (const Window* node = table.Find(hwnd); node;) {
        const Window* parent = node->IsChild() ? table.Find(node->parent) : nullptr;
        const std::vector<HWND> siblings = parent ? parent->children : table.TopLevel();
        for (HWND sibling : siblings) {
            // The lists run from bottom to top: with A, B, C and B going away, A is marked and C
            // is not.
            if (sibling == node->handle) break;  // only the ones below
            InvalidateScreenArea(sibling, screenRect);
        }
        if (parent) {
            RECT client{};
            ClientScreenRect(parent->handle, &client);
            RECT hit = RectIntersect(client, screenRect);
            if (!RectEmpty(hit)) {
                RECT local = RectOffset(hit, -client.left, -client.top);
                Invalidate(parent->handle, &local, true);
            }
        }
        node = parent;
    }
}

// Finding a window changes nothing, so the same one is answered again until BeginPaint or
// ValidateRect empties its region.
HWND NextWindowToPaint(const std::function<bool(HWND)>& matches) {
    for (HWND top : WindowTable::Get().TopLevel()) {
        if (HWND found = FirstToPaint(top, matches)) return found;
    }
    return nullptr;
}

}  // namespace plat::user

using plat::user::Window;
using plat::user::WindowTable;

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    return plat::Call("InvalidateRect", FALSE, plat::Args(hwnd, rect, erase), [&] {
        if (!WindowTable::Get().Find(hwnd)) return FALSE;
        // A rectangle wholly outside the client area marks nothing, yet the call still succeeds.
        plat::user::Invalidate(hwnd, rect, erase != FALSE);
        return TRUE;
    });
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
    Window* window = WindowTable::Get().Find(hwnd);
    if (!window) return FALSE;
    window->update = rect ? plat::user::SubtractFromBox(window->update, *rect) : RECT{0, 0, 0, 0};
    // A pending erase lasts as long as some of the region is left to repaint.
    if (plat::RectEmpty(window->update)) window->erasePending = false;
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    const Window* window = WindowTable::Get().Find(hwnd);
    if (!window) return FALSE;
    // Copied before the erase below runs the window procedure, so the answer describes the region
    // as it was on entry.
    RECT update = window->update;
    BOOL any = !plat::RectEmpty(update);
    if (rect) *rect = any ? update : RECT{0, 0, 0, 0};
    if (any && erase && window->erasePending) {
        HDC dc = plat::gdi::CreateWindowDC(hwnd);
        // This uses up the pending erase but leaves the update region alone, so WM_PAINT remains
        // due.
        plat::user::EraseBackground(hwnd, dc);
        plat::gdi::ReleaseLentDC(dc);
    }
    return any;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT paint) {
    // Emptied even when the paint fails: callers pass it to EndPaint all the same.
    if (paint) *paint = PAINTSTRUCT{};
    return plat::Call("BeginPaint", HDC{}, plat::Args(hwnd), [&]() -> HDC {
        HDC dc = paint && WindowTable::Get().Find(hwnd) ? plat::gdi::CreateWindowDC(hwnd) : nullptr;
        if (!dc) return nullptr;
        paint->hdc = dc;
        paint->rcPaint = WindowTable::Get().Find(hwnd)->update;
        // The procedure's answer to WM_ERASEBKGND decides whether the painter must still erase.
        const bool erasing = WindowTable::Get().Find(hwnd)->erasePending;
        // With no erase pending, no message is sent and fErase is false. Otherwise a zero answer
        // from the procedure makes it true, and a non-zero answer makes it false.
        paint->fErase = erasing && !plat::user::EraseBackground(hwnd, dc);
        // Looked up again because the procedure may have destroyed the window while handling
        // WM_ERASEBKGND.
        if (Window* window = WindowTable::Get().Find(hwnd)) {
            window->update = RECT{0, 0, 0, 0};
            window->erasePending = false;
        }
        return dc;
    });
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    // The context goes back even when the window died while painting.
    if (paint && paint->hdc) plat::gdi::ReleaseLentDC(paint->hdc);
    const BOOL ok = WindowTable::Get().Find(hwnd) != nullptr;
    plat::TraceInfallibleCall("EndPaint", ok, plat::Args(hwnd));
    return ok;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
    WindowTable& table = WindowTable::Get();
    // Filled in by the lambda and read after plat::Call returns, so the window procedure runs
    // outside the call. If the lambda does not run, no paint is sent.
    bool due = false;
    const BOOL ok = plat::Call("UpdateWindow", FALSE, plat::Args(hwnd), [&] {
        const Window* window = table.Find(hwnd);
        due = window && table.VisibleChain(hwnd) && !plat::RectEmpty(window->update);
        return window != nullptr;
    });
    // Delivered straight to the procedure, ahead of anything in the queue. With nothing to repaint
    // the call still succeeds.
    if (due) table.Deliver(hwnd, WM_PAINT, 0, 0);
    return ok;
}

HDC WINAPI GetDC(HWND hwnd) {
    return plat::Call("GetDC", HDC{}, plat::Args(hwnd), [&]() -> HDC {
        // No screen context for a null window: nothing of ours draws outside its windows.
        return WindowTable::Get().Find(hwnd) ? plat::gdi::CreateWindowDC(hwnd) : nullptr;
    });
}

int WINAPI ReleaseDC(HWND hwnd, HDC dc) {
    // The context alone decides the result; `hwnd` only appears in the trace line.
    const int released = plat::gdi::ReleaseLentDC(dc) ? 1 : 0;
    plat::TraceInfallibleCall("ReleaseDC", released, plat::Args(hwnd, dc));
    return released;
}
