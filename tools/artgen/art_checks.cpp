// Checks of the pictures against the game's expectations.
#include "art_checks.h"

#include "source_file.h"

#include <algorithm>
#include <array>

namespace artgen {

namespace {

// Stops a picture that would go wrong in the game by throwing ArtError with the picture's name at
// the first fault found. Colours are judged through a 256-entry palette, built once on first use:
// an opaque pixel whose nearest entry is 0 is refused. The sprite and menu checks run that colour
// test before looking at what is drawn where, while the title is tested for size and cover alone.
// Opacity is tested before a colour is read, because reading one has no bounds check.
struct Entry {
    int r, g, b;
};

std::array<Entry, 256> DisplayPalette() {
    std::array<Entry, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        const int intensity = (i >> 6) & 3;
        // Level and intensity both run from 0 to 3, so their sum can reach 6 and needs the cap.
        // Entry 71 has intensity 1 and red, green and blue levels 0, 1 and 3, which gives (64,
        // 128, 255).
        auto channel = [&](int level) { return std::min(255, 64 * (level + intensity)); };
        palette[static_cast<size_t>(i)] = {channel((i >> 4) & 3), channel((i >> 2) & 3), channel(i & 3)};
    }
    return palette;
}

std::string Describe(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

std::string At(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

bool HasInk(const Canvas& picture, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (picture.Opaque(x, y)) return true;
    return false;
}

bool SameLook(const Canvas& picture, int leftA, int leftB, int top) {
    for (int y = top; y < top + 30; ++y)
        for (int x = 0; x < 100; ++x) {
            // Opacity must match first; colours then count only where both pixels are opaque, so
            // what a clear pixel stores makes no difference.
            if (picture.Opaque(leftA + x, y) != picture.Opaque(leftB + x, y)) return false;
            if (picture.Opaque(leftA + x, y) && !(picture.At(leftA + x, y) == picture.At(leftB + x, y))) return false;
        }
    return true;
}

}  // namespace

int NearestDisplayEntry(Rgb colour) {
    static const std::array<Entry, 256> palette = DisplayPalette();
    int best = 0;
    int bestDistance = -1;
    for (int i = 0; i < 256; ++i) {
        const Entry& e = palette[static_cast<size_t>(i)];
        const int dr = e.r - colour.r, dg = e.g - colour.g, db = e.b - colour.b;
        const int distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lower entry on a tie: (32, 32, 32) is 3072 away from
        // both entry 0 and entry 1, so it counts as black, while (33, 0, 0) is nearer to (64, 0,
        // 0) and passes.
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void CheckKeySafe(const Canvas& picture, const std::string& name) {
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.Opaque(x, y) && NearestDisplayEntry(picture.At(x, y)) == 0)
                throw ArtError(name + ": the colour " + Describe(picture.At(x, y)) + " at " + At(x, y) +
                               " is too near black: an 8-bit screen would show it as the transparent colour key");
}

void CheckSprite(const Sprite& sprite, const std::string& name) {
    CheckKeySafe(sprite.picture, name);
    const int x = sprite.AnchorX();
    const int y = sprite.AnchorY() - 1;
    if (!sprite.picture.Opaque(x, y))
        throw ArtError(name + ": the pixel " + At(x, y) +
                       " just above the anchor is clear; the character must stand on it");
    if (sprite.picture.At(x, y) == Rgb{255, 255, 255})
        throw ArtError(name + ": the pixel " + At(x, y) + " just above the anchor is white");
    for (int column = 0; column < sprite.picture.Width(); ++column)
        if (sprite.picture.Opaque(column, sprite.AnchorY()))
            throw ArtError(name + ": the pixel " + At(column, sprite.AnchorY()) +
                           " is drawn, but the anchor row lies under the feet and must stay clear");
}

void CheckMenu(const Canvas& menu, const std::string& name) {
    // The last item starts at row 80 and is 30 rows high, hence 110; two looks of 100 columns side
    // by side make 200.
    if (menu.Width() < 200 || menu.Height() < 110) throw ArtError(name + ": must be at least 200 x 110");
    CheckKeySafe(menu, name);
    for (int item = 0; item < 3; ++item) {
        const int top = item * 40;
        for (const int left : {0, 100})
            if (!HasInk(menu, left, top, left + 100, top + 30))
                throw ArtError(name + ": the item picture at " + At(left, top) + " is empty");
        if (SameLook(menu, 0, 100, top))
            throw ArtError(name + ": item " + std::to_string(item) + " looks the same highlighted as normal");
    }
}

void CheckTitle(const Canvas& title, const std::string& name) {
    if (title.Width() != 640 || title.Height() != 480) throw ArtError(name + ": must be 640 x 480");
    // Black is allowed here, since nothing but opacity is tested.
    for (int y = 0; y < title.Height(); ++y)
        for (int x = 0; x < title.Width(); ++x)
            if (!title.Opaque(x, y)) throw ArtError(name + ": the pixel " + At(x, y) + " is not painted");
}

}  // namespace artgen
