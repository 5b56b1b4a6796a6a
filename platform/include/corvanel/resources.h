// The program's built-in resources on Linux, where there is no resource
// section: the program links a table of its icons, and LoadIconA finds them
// there by identifier. A program without icons links the layer's empty table.
#pragma once

#include <cstdint>

extern "C" {

struct CorvanelIconResource {
    int id;                // the resource identifier, as MAKEINTRESOURCE gives it
    int size;              // width and height in pixels
    const uint32_t* argb;  // size * size pixels, 0xAARRGGBB, top row first
};

// Defined by the program (res/); the layer's weak default returns none.
const CorvanelIconResource* corvanel_icon_resources(int* count);
}
