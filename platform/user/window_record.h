// What the window manager keeps for one window.
#pragma once

#include "user/window_classes.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::user {

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<const WindowClass> windowClass;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool hasMenu = false;
    RECT rect{};  // outer rectangle, in the parent's client coordinates (screen for top-level)
    std::string title;
    HWND parent = nullptr;       // child windows only
    HWND owner = nullptr;        // the window a pop-up was created for
    std::vector<HWND> children;  // bottom to top, which is also their creation order
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    RECT update{};  // bounding box of the invalid part, client coordinates
    bool erasePending = false;
    bool destroying = false;   // DestroyWindow has begun on it or an ancestor
    bool destroySent = false;  // WM_DESTROY has gone out
    bool finishing = false;    // WM_NCDESTROY is on its way: no new children
    uint64_t serial = 0;

    bool Visible() const { return (style & WS_VISIBLE) != 0; }
    bool IsChild() const { return (style & WS_CHILD) != 0; }
};

}  // namespace plat::user
