// Showing and hiding windows, and what the host is told about top-level ones.
#pragma once

#include <windows.h>

namespace plat::user {

// Makes the window visible and due for repainting; the host shows a top-level window.
void Show(HWND hwnd);
// Hides it; the windows beneath repaint what it covered. `notify` sends
// WM_SHOWWINDOW and the deactivation messages (DestroyWindow hides quietly).
void Hide(HWND hwnd, bool notify);

}  // namespace plat::user
