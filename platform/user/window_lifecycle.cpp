// CreateWindowExA and DestroyWindow: the creation and destruction messages,
// in order, also when handlers create or destroy windows on the way.
#include "core/api_call.h"
#include "core/virtual_screen.h"
#include "user/focus.h"
#include "user/timers.h"
#include "user/visibility.h"
#include "user/window_table.h"

#include <windows.h>

#include <algorithm>

namespace plat::user {
namespace {

// After WM_NCDESTROY: the handle goes stale, its timers stop, the focus forgets it.
void Finish(HWND hwnd) {
    TimerList::Get().KillAllOf(hwnd);
    FocusState::Get().Forget(hwnd);
    WindowTable::Get().Release(hwnd);
}

// WM_DESTROY to the window, then to its children, recursively.
void SendDestroy(HWND hwnd) {
    WindowTable& table = WindowTable::Get();
    Window* window = table.Find(hwnd);
    if (!window || window->destroySent) return;
    window->destroying = true;
    window->destroySent = true;
    table.Deliver(hwnd, WM_DESTROY, 0, 0);
    window = table.Find(hwnd);
    if (!window) return;
    for (HWND child : std::vector<HWND>(window->children)) SendDestroy(child);
}

// WM_NCDESTROY to the children first, then to the window, each going stale at once.
void SendNcDestroy(HWND hwnd) {
    WindowTable& table = WindowTable::Get();
    Window* window = table.Find(hwnd);
    if (!window) return;
    window->destroying = true;
    window->finishing = true;
    for (HWND child : std::vector<HWND>(window->children)) {
        // A child made during a sibling's WM_DESTROY has not had its own yet.
        const Window* self = table.Find(hwnd);
        if (self && self->destroySent) SendDestroy(child);
        SendNcDestroy(child);
    }
    if (!table.Find(hwnd)) return;
    table.Deliver(hwnd, WM_NCDESTROY, 0, 0);
    Finish(hwnd);
}

bool Destroy(HWND hwnd) {
    WindowTable& table = WindowTable::Get();
    Window* window = table.Find(hwnd);
    if (!window || window->destroying) return false;
    window->destroying = true;
    Hide(hwnd, false);
    FocusState::Get().MoveOutOf(hwnd);
    SendDestroy(hwnd);
    SendNcDestroy(hwnd);
    return true;
}

struct Placement {
    RECT rect;
    int x, y, width, height;
};

// CW_USEDEFAULT puts a window at the top-left of its parent or the screen;
// a top-level window without a size gets three quarters of the screen.
Placement Place(bool child, int x, int y, int width, int height) {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (y == CW_USEDEFAULT) y = 0;
    if (width == CW_USEDEFAULT) {
        const VirtualScreen& screen = VirtualScreen::Get();
        width = child ? 0 : screen.Width() * 3 / 4;
        height = child ? 0 : screen.Height() * 3 / 4;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    return Placement{RECT{x, y, x + width, y + height}, x, y, width, height};
}

HWND Create(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
            HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    WindowTable& table = WindowTable::Get();
    auto windowClass = WindowClassRegistry::Get().Find(className);
    const bool child = (style & WS_CHILD) != 0;
    if (!windowClass) return nullptr;
    if (child && !parent) return nullptr;
    // A dying parent may still take children until its WM_NCDESTROY; they die with it.
    if (parent && (!table.Find(parent) || table.Finishing(parent))) return nullptr;

    const Placement place = Place(child, x, y, width, height);
    auto window = std::make_unique<Window>();
    window->windowClass = windowClass;
    window->proc = windowClass->proc;
    // WS_VISIBLE comes on once WM_CREATE has succeeded.
    window->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    window->exStyle = exStyle;
    window->hasMenu = !child && menu;
    window->rect = place.rect;
    window->title = windowName ? windowName : "";
    window->parent = child ? parent : nullptr;
    window->owner = child ? nullptr : parent;
    window->instance = instance;
    window->id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
    HWND hwnd = table.Add(std::move(window));

    CREATESTRUCTA create{
        param,      instance,  menu,   parent, place.height, place.width, place.y, place.x, static_cast<LONG>(style),
        windowName, className, exStyle};
    const LPARAM createParam = reinterpret_cast<LPARAM>(&create);
    if (!table.Deliver(hwnd, WM_NCCREATE, 0, createParam)) {
        SendNcDestroy(hwnd);
        return nullptr;
    }
    // A handler may have destroyed the new window already.
    auto gone = [&] { return !table.Find(hwnd) || table.Find(hwnd)->destroying; };
    if (gone()) return nullptr;
    if (table.Deliver(hwnd, WM_CREATE, 0, createParam) == -1) {
        Destroy(hwnd);
        return nullptr;
    }
    if (gone()) return nullptr;
    if (style & WS_VISIBLE) {
        Show(hwnd);
        const Window* shown = table.Find(hwnd);
        if (shown && shown->Visible() && !child) FocusState::Get().Activate(hwnd);
    }
    return table.Find(hwnd) ? hwnd : nullptr;
}

}  // namespace
}  // namespace plat::user

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    const auto arguments = plat::Args(className, windowName, style, x, y, width, height, parent);
    return plat::Call("CreateWindowExA", HWND{}, arguments, [&] {
        return plat::user::Create(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance,
                                  param);
    });
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
    return plat::Call("DestroyWindow", FALSE, plat::Args(hwnd), [&] { return plat::user::Destroy(hwnd); });
}
