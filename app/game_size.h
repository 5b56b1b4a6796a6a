// The game's one size: the frame's client area, every screen and the play area.
#pragma once

#include <cstdint>

constexpr int32_t GAME_WIDTH = 640;
constexpr int32_t GAME_HEIGHT = 480;
