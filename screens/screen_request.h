// How a screen asks the frame window for another screen.
#pragma once

#include "app/screen_id.h"
#include "win/base_win.h"

// The frame destroys the asking screen's window and deletes the screen before
// this returns: it must be the caller's last act.
void RequestScreen(BaseWin& screen, ScreenId code);
