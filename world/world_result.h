// What one step of the world asks the play screen to do next.
#pragma once

#include <cstdint>

enum WorldResult : int32_t {
    WR_CONTINUE = 0,
    WR_TITLE = 1,
    WR_CLEAR = 2,
    WR_OVER = 3,
};
