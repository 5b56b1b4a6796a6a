// Where windows are: frame sizes, and the conversions between a window's
// client area, its parent and the screen.
#pragma once

#include "user/window_record.h"

#include <windows.h>

namespace plat::user {

// How far the frame reaches in on each side (left, top, right, bottom) for
// a window of that style.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu);
RECT ClientInsets(const Window& window);
// The client area's size as a rectangle at (0, 0).
RECT ClientRect(const Window& window);
// Where the window's client area starts, in screen coordinates.
POINT ClientOrigin(HWND hwnd);

}  // namespace plat::user
