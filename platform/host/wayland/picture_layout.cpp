/*
 * Converts between logical units and buffer pixels in integer arithmetic and fits a picture into a
 * buffer by whole blocks. LayOutPicture gets the buffer size from BufferLength, and
 * LogicalLengthFor checks its starting length with it.
 */
#include "host/wayland/picture_layout.h"

#include <algorithm>

namespace plat::host::wayland {

int BufferLength(int logical, int scale120) { return (logical * scale120 + kScaleUnit / 2) / kScaleUnit; }

int LogicalLengthFor(int pixels, int scale120) {
    // Rounded up: 100 pixels at 180 start at 67, whose buffer is 101; the last loop then prefers
    // 68, exactly 102.
    int logical = std::max(1, (pixels * kScaleUnit + scale120 - 1) / scale120);
    while (BufferLength(logical, scale120) < pixels) ++logical;
    // At 1.5 every other length is exact; at 1.25 every fourth.
    for (int step = 0; step < 8; ++step) {
        if ((logical + step) * scale120 % kScaleUnit == 0) return logical + step;
    }
    return logical;
}

PictureLayout LayOutPicture(int width, int height, int logicalWidth, int logicalHeight, int scale120) {
    PictureLayout layout;
    layout.logicalWidth = logicalWidth;
    layout.logicalHeight = logicalHeight;
    layout.bufferWidth = std::max(1, BufferLength(logicalWidth, scale120));
    layout.bufferHeight = std::max(1, BufferLength(logicalHeight, scale120));
    if (width > 0 && height > 0) {
        // The tighter direction decides: an 800x600 buffer and a 320x200 picture give min(2, 3) =
        // 2.
        layout.block = std::max(1, std::min(layout.bufferWidth / width, layout.bufferHeight / height));
    }
    layout.x = std::max(0, (layout.bufferWidth - width * layout.block) / 2);
    layout.y = std::max(0, (layout.bufferHeight - height * layout.block) / 2);
    return layout;
}

int BlockForWindowScale(int windowScale, int scale120) {
    // 3 at 180 is 4.5, which becomes 5.
    return std::max(1, (windowScale * scale120 + kScaleUnit / 2) / kScaleUnit);
}

int LargestBlockThatFits(int width, int height, int outWidth, int outHeight) {
    if (width <= 0 || height <= 0) return 1;
    return std::clamp(std::min(outWidth / width, outHeight / height), 1, 16);
}

}  // namespace plat::host::wayland
