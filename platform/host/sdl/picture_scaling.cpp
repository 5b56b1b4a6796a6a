/*
 * Works out where a window's picture goes in an output and supplies its rows as 32-bit pixels,
 * with whatever lies off the screen left black.
 */
#include "host/sdl/picture_scaling.h"

namespace plat::host {

Placement PlacePicture(int width, int height, int outWidth, int outHeight) {
    Placement at;
    // A 640x480 picture in 1920x1080 gets min(3, 2) = 2 and starts at (320, 60). An empty picture
    // keeps scale 1, which also avoids dividing by zero.
    if (width > 0 && height > 0) at.scale = std::max(1, std::min(outWidth / width, outHeight / height));
    at.x = std::max(0, (outWidth - width * at.scale) / 2);
    at.y = std::max(0, (outHeight - height * at.scale) / 2);
    return at;
}

const uint32_t* XrgbRow(const PixelView& screen, const RECT& windowRect, int y, std::vector<uint32_t>* row) {
    const int sy = windowRect.top + y, width = windowRect.right - windowRect.left;
    const bool onScreen = sy >= 0 && sy < screen.height;
    // This path returns the screen's own memory, unused top byte included, and leaves `row`
    // untouched; the copy below clears that byte.
    if (onScreen && screen.format == PixelFormat::Xrgb8888 && windowRect.left >= 0 &&
        windowRect.right <= screen.width) {
        return reinterpret_cast<const uint32_t*>(screen.Row(sy)) + windowRect.left;
    }
    row->assign(static_cast<size_t>(width), 0);
    if (!onScreen) return row->data();
    // The columns that are on the screen: a window 100 wide at left -10 copies 10 to 99. One
    // wholly beside the screen gives an empty range and stays black.
    const int first = std::max(0, -static_cast<int>(windowRect.left));
    const int last = std::min(width, screen.width - static_cast<int>(windowRect.left));
    const uint8_t* source = screen.Row(sy);
    for (int x = first; x < last; ++x) {
        const int sx = windowRect.left + x;
        if (screen.format == PixelFormat::Xrgb8888) {
            (*row)[x] = reinterpret_cast<const uint32_t*>(source)[sx] & 0xFFFFFF;
        } else {
            const COLORREF c = DecodePixel(screen, source[sx]);
            (*row)[x] = (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        }
    }
    return row->data();
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace plat::host
