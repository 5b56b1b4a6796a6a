// How a display depth looks to a DirectDraw caller: the pixel format and row
// pitch a driver would report. Pixels are stored otherwise (core/pixels.h).
#pragma once

#include "core/pixels.h"

#include <ddraw.h>

namespace plat::ddraw {

PixelFormat StorageFormat(int bitsPerPixel);
DDPIXELFORMAT DescribePixelFormat(int bitsPerPixel);
LONG ReportedPitch(int width, int bitsPerPixel);
// Entries of a palette that fits the depth: 16, 256, or 0 for direct colour.
int PaletteSize(int bitsPerPixel);
// A description of a surface of that size and depth: size, pitch, pixel format.
void DescribeSurface(int width, int height, int bitsPerPixel, DDSURFACEDESC* desc);

}  // namespace plat::ddraw
