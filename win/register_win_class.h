// Window-class registration: the general form, and the one form every class
// of this program uses.
#pragma once

#include <windows.h>

bool RegisterWinClass(LPCSTR className, UINT style, HICON icon, HCURSOR cursor, HBRUSH background, LPCSTR menuName);

// Redraw styles, icon 101, the arrow cursor, a black background, no menu.
bool RegisterGameWinClass(LPCSTR className);
