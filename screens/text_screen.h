// What the three one-line message screens share: the paint of their text.
#pragma once

#include "win/base_win.h"

// Writes the text at (0, 0) of the screen's client area with the paint context.
void PaintScreenText(BaseWin& screen, LPCSTR text);
