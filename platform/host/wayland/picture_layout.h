// Where the game's picture goes in a Wayland window, in the output's own
// pixels: the window's logical size (the compositor's units), the buffer
// that covers it at the output's scale, and the whole number of buffer
// pixels per picture pixel, centred on black. No Wayland here, so tests can
// reach it.
#pragma once

namespace plat::host::wayland {

// A scale in 120ths, as fractional scaling counts it: 120 is 1, 180 is 1.5.
constexpr int kScaleUnit = 120;

// The buffer pixels that cover `logical` units at `scale120`, rounded half
// away from zero as fractional scaling asks.
int BufferLength(int logical, int scale120);

// The smallest logical length whose buffer holds at least `pixels`,
// preferring, a few units on, one whose buffer is exactly `logical` times the
// scale, so that no compositor resamples it.
int LogicalLengthFor(int pixels, int scale120);

struct PictureLayout {
    int logicalWidth = 0, logicalHeight = 0;
    int bufferWidth = 0, bufferHeight = 0;
    int block = 1;     // buffer pixels per picture pixel, each way
    int x = 0, y = 0;  // the picture's top-left corner in the buffer
};

// The picture of `width` x `height` in a window of `logicalWidth` x
// `logicalHeight` at `scale120`: the largest whole block that fits, at least
// 1, centred; a picture larger than the buffer starts at its corner.
PictureLayout LayOutPicture(int width, int height, int logicalWidth, int logicalHeight, int scale120);

// The block of a window chosen at `windowScale` (in logical units per
// picture pixel, as the desktop counts) at `scale120`: the nearest whole
// number of output pixels, halves up, at least 1.
int BlockForWindowScale(int windowScale, int scale120);

// The largest block at which a picture of `width` x `height` fits an output
// of `outWidth` x `outHeight` pixels, at least 1 and at most 16.
int LargestBlockThatFits(int width, int height, int outWidth, int outHeight);

}  // namespace plat::host::wayland
