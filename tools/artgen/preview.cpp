// Preview pictures.
#include "preview.h"

#include "png_file.h"

#include <algorithm>

namespace artgen {

namespace {

// Each source pixel becomes a block of `scale` by `scale`: at scale 4, columns 4 to 7 all read
// source column 1. The checker squares are 8 pixels of the enlarged picture, whatever the scale.
// Without `checker`, clear pixels stay clear.
Canvas Enlarged(const Canvas& picture, int scale, bool checker) {
    Canvas big(picture.Width() * scale, picture.Height() * scale);
    for (int y = 0; y < big.Height(); ++y)
        for (int x = 0; x < big.Width(); ++x) {
            const int sx = x / scale, sy = y / scale;
            if (picture.Opaque(sx, sy))
                big.Set(x, y, picture.At(sx, sy));
            else if (checker)
                big.Set(x, y, ((x / 8 + y / 8) % 2) != 0 ? Rgb{200, 200, 200} : Rgb{232, 232, 232});
        }
    return big;
}

}  // namespace

void WritePreview(const std::filesystem::path& path, const Canvas& picture, int scale) {
    WritePng(path, Enlarged(picture, scale, true));
}

void WriteSpriteSheetPreview(const std::filesystem::path& path, const std::vector<Sprite>& sprites, int scale) {
    constexpr int kGap = 16;
    int width = kGap, above = 0, below = 0;
    for (const Sprite& s : sprites) {
        width += s.picture.Width() + kGap;
        above = std::max(above, s.AnchorY());
        below = std::max(below, s.picture.Height() - s.AnchorY());
    }
    // Room for the tallest part above an anchor and the deepest below. Heights 32 and 24 with
    // anchors at 30 and 20 give above 30 and below 4, so the floor is row 46 and the sheet 66
    // high.
    const int floor = kGap + above;
    Canvas sheet(width, floor + below + kGap);
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x) sheet.Set(x, y, y == floor ? Rgb{120, 160, 120} : Rgb{255, 255, 255});
    int left = kGap;
    for (const Sprite& s : sprites) {
        sheet.Draw(s.picture, left, floor - s.AnchorY());
        // The red anchor mark is set after the sprite, which would otherwise cover it.
        sheet.Set(left + s.AnchorX(), floor, Rgb{255, 0, 0});
        left += s.picture.Width() + kGap;
    }
    WritePng(path, Enlarged(sheet, scale, false));
}

}  // namespace artgen
