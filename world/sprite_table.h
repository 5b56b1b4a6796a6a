// The eight sprite frames: file name and the anchor offset of each picture.
#pragma once

#include <cstdint>

struct SpriteDef {
    const char* fileName;
    int32_t dx;
    int32_t dy;
};

constexpr int SPRITE_FRAME_COUNT = 8;

// Drawn for an object at (x, y), a frame's top-left corner lands at
// (x + dx, y + dy): the anchor point is (-dx, -dy) inside the picture.
inline constexpr SpriteDef SPRITE_TABLE[SPRITE_FRAME_COUNT] = {
    {"p0.bmp", -42, -174}, {"p1.bmp", -56, -167}, {"p2.bmp", -42, -172}, {"p3.bmp", -119, -45},
    {"p4.bmp", -42, -157}, {"p5.bmp", -70, -161}, {"p6.bmp", -48, -163}, {"p7.bmp", -36, -174},
};
