// The colours of the palettes built for 4- and 8-bit desktops.
#pragma once

#include <windows.h>

// Bits 0, 1 and 2 switch blue, green and red on at 128; bit 3 adds 128 to all.
PALETTEENTRY PaletteEntry4Bit(int index);

// Two-bit levels: blue in bits 0-1, green 2-3, red 4-5, intensity 6-7 added
// to each; a step is 64.
PALETTEENTRY PaletteEntry8Bit(int index);
