/*
 * Translates a display depth into the format, pitch and palette size shown to callers, and
 * separately into the format pixels are stored in. DescribePixelFormat is the base: ReportedPitch
 * takes its bit count from it, and DescribeSurface combines both.
 */
#include "ddraw/display_format.h"

namespace plat::ddraw {

// A 4-bit mode also stores whole 8-bit indices, and 15, 16 and 24-bit modes store 32-bit pixels,
// so this must not be used to work out reported sizes.
PixelFormat StorageFormat(int bitsPerPixel) {
    return bitsPerPixel <= 8 ? PixelFormat::Indexed8 : PixelFormat::Xrgb8888;
}

DDPIXELFORMAT DescribePixelFormat(int bitsPerPixel) {
    DDPIXELFORMAT format{};
    format.dwSize = sizeof(DDPIXELFORMAT);
    format.dwFlags = DDPF_RGB;
    switch (bitsPerPixel) {
        case 4:
            format.dwFlags |= DDPF_PALETTEINDEXED4;
            format.dwRGBBitCount = 4;
            break;
        case 8:
            format.dwFlags |= DDPF_PALETTEINDEXED8;
            format.dwRGBBitCount = 8;
            break;
        case 15:
            // A 15-bit mode keeps 16 bits per pixel in memory.
            format.dwRGBBitCount = 16;
            format.dwRBitMask = 0x7C00;
            format.dwGBitMask = 0x03E0;
            format.dwBBitMask = 0x001F;
            break;
        case 16:
            format.dwRGBBitCount = 16;
            format.dwRBitMask = 0xF800;
            format.dwGBitMask = 0x07E0;
            format.dwBBitMask = 0x001F;
            break;
        // Any depth not listed above, other than 24, is described as 32 bits.
        default:
            format.dwRGBBitCount = bitsPerPixel == 24 ? 24 : 32;
            format.dwRBitMask = 0x00FF0000;
            format.dwGBitMask = 0x0000FF00;
            format.dwBBitMask = 0x000000FF;
            break;
    }
    return format;
}

// Five pixels at 24 bits make 120 bits, which round up to 4 words, or 16 bytes. Three pixels at 15
// bits count as 48 bits and give 8 bytes.
LONG ReportedPitch(int width, int bitsPerPixel) {
    const long bits = static_cast<long>(width) * static_cast<long>(DescribePixelFormat(bitsPerPixel).dwRGBBitCount);
    // Rows are whole 32-bit words, as display memory usually lays them out.
    return static_cast<LONG>((bits + 31) / 32 * 4);
}

int PaletteSize(int bitsPerPixel) {
    if (bitsPerPixel == 4) return 16;
    if (bitsPerPixel == 8) return 256;
    return 0;
}

void DescribeSurface(int width, int height, int bitsPerPixel, DDSURFACEDESC* desc) {
    *desc = DDSURFACEDESC{};
    desc->dwSize = sizeof(DDSURFACEDESC);
    desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(width);
    desc->dwHeight = static_cast<DWORD>(height);
    desc->lPitch = ReportedPitch(width, bitsPerPixel);
    desc->ddpfPixelFormat = DescribePixelFormat(bitsPerPixel);
}

}  // namespace plat::ddraw
