// Device contexts that other services of the layer lend out: the window
// manager's paint and window contexts, and DirectDraw's surface contexts.
#pragma once

#include "core/pixels.h"

#include <windows.h>

namespace plat::gdi {

// A context that draws on the screen for a window: origin at its client area,
// clipped to the window's paint region as it is at each drawing call.
HDC CreateWindowDC(HWND hwnd);
// A context that draws into a surface's pixels. `onScreen` marks the screen
// itself (the primary surface), whose changes the host must present.
HDC CreateSurfaceDC(const PixelView& pixels, bool onScreen);
// Gives back a context made by either function above; false for any other.
bool ReleaseLentDC(HDC dc);

}  // namespace plat::gdi
