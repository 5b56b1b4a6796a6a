// The screen codes that GameAppWin::ChangeScreen understands.
#pragma once

#include <cstdint>

enum ScreenId : int32_t {
    SCREEN_QUIT = 0,
    SCREEN_TITLE = 1,
    SCREEN_GAME = 2,
    SCREEN_CLEAR = 3,
    SCREEN_OVER = 4,
    SCREEN_HIGHSCORE = 5,
};
