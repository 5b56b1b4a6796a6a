// What the window manager tells the drawing services about windows: where
// they are on the screen and which of their pixels are visible.
#pragma once

#include "core/region.h"

#include <windows.h>

namespace plat::user {

bool IsLiveWindow(HWND hwnd);
// The whole window, and its client area, in screen coordinates.
bool WindowScreenRect(HWND hwnd, RECT* rect);
bool ClientScreenRect(HWND hwnd, RECT* rect);
// Where a device context of the window may draw, in screen coordinates: its
// client area less its visible children and the top-level windows above it,
// clipped to the screen. Empty while the window or an ancestor is hidden.
Region PaintRegion(HWND hwnd);
// What a DirectDraw clipper bound to the window lets through: the whole
// window, children included, less the top-level windows above it, clipped to
// the screen. Empty while the window is hidden.
Region ClipperRegion(HWND hwnd);

}  // namespace plat::user
