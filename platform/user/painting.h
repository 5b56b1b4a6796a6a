// Update regions: what the window manager asks windows to repaint.
#pragma once

#include <windows.h>

#include <functional>

namespace plat::user {

// Adds part of the client area (all of it for null) to the update region.
void Invalidate(HWND hwnd, const RECT* clientRect, bool erase);
// The window and its shown descendants: all of their client areas, erased.
void InvalidateTree(HWND hwnd);
// A window went away from `screenRect`: the windows beneath must repaint it.
void InvalidateBeneath(HWND hwnd, const RECT& screenRect);
// The first window, parents before children in creation order, that is
// visible, has an update region and matches.
HWND NextWindowToPaint(const std::function<bool(HWND)>& matches);

}  // namespace plat::user
