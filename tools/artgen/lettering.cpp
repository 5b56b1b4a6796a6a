// FreeType glyph rendering and text compositing.
#include "lettering.h"

#include "source_file.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>

namespace artgen {

// Turns text into a coverage map with FreeType and lays that map on a canvas in up to three
// passes: shadow, outline, then gradient fill. Font::Render sets the glyphs on an oversized board
// and crops it to the ink, so DrawText can centre what is visible rather than the font's own
// metrics. Grown widens the cropped map on all sides, which is why the shadow and outline are
// painted shifted back by the same amount. The face is released before the library, because
// closing the library also destroys its faces.
struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// impl_ is complete before the body runs, so a throw from here still destroys it, and its null
// checks cover a library that opened without a face.
Font::Font(const std::filesystem::path& path) : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0 || FT_New_Face(impl_->library, path.c_str(), 0, &impl_->face) != 0)
        throw ArtError(path.string() + ": cannot be opened as a font");
}

// Defined here because unique_ptr can only delete Impl where its full definition is known.
Font::~Font() = default;

Coverage Font::Render(const std::string& text, int pixelSize) const {
    FT_Face face = impl_->face;
    // The size is state of the shared face, so every call sets it afresh and does not depend on
    // the call before.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        throw ArtError("the font cannot be set to " + std::to_string(pixelSize) + " pixels");

    // Lay the glyphs out on a generous board, then crop it to the ink.
    const int margin = pixelSize;
    // One pixelSize per character plus a margin at each end: 5 characters at 20 pixels get 140
    // columns.
    const int boardWidth = pixelSize * (static_cast<int>(text.size()) + 2);
    const int boardHeight = pixelSize * 3;
    const int baseline = pixelSize * 2;
    std::vector<uint8_t> board(static_cast<size_t>(boardWidth) * static_cast<size_t>(boardHeight), 0);
    // The pen counts in 64ths of a pixel, as FreeType's advances do, so fractions add up along the
    // text instead of being rounded at each glyph.
    FT_Pos pen = static_cast<FT_Pos>(margin) * 64;
    FT_UInt previous = 0;
    for (const char c : text) {
        // Text is looked up byte by byte; the cast keeps a byte above 127 from becoming a negative
        // number and then a huge character code.
        const FT_UInt glyph = FT_Get_Char_Index(face, static_cast<unsigned char>(c));
        if (previous != 0 && glyph != 0 && FT_HAS_KERNING(face)) {
            FT_Vector kerning{};
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &kerning);
            pen += kerning.x;
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER) != 0)
            throw ArtError(std::string("the font has no usable glyph for '") + c + "'");
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Adding 32 rounds to the nearest pixel: a pen at 1320 (20.6 pixels) gives 21.
        const int left = static_cast<int>((pen + 32) / 64) + slot->bitmap_left;
        // bitmap_top counts upwards from the baseline, while board rows count downwards.
        const int top = baseline - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int x = left + static_cast<int>(column);
                const int y = top + static_cast<int>(row);
                if (x < 0 || y < 0 || x >= boardWidth || y >= boardHeight) continue;
                // Rows lie pitch bytes apart, which need not equal the width.
                const uint8_t value = bitmap.buffer[static_cast<int>(row) * bitmap.pitch + static_cast<int>(column)];
                uint8_t& cell =
                    board[static_cast<size_t>(y) * static_cast<size_t>(boardWidth) + static_cast<size_t>(x)];
                // Keeping the larger value stops a glyph's empty corner from erasing a neighbour
                // it overlaps.
                cell = std::max(cell, value);
            }
        pen += slot->advance.x;
        previous = glyph;
    }

    int inkLeft = INT_MAX, inkTop = INT_MAX, inkRight = -1, inkBottom = -1;
    for (int y = 0; y < boardHeight; ++y)
        for (int x = 0; x < boardWidth; ++x)
            if (board[static_cast<size_t>(y) * static_cast<size_t>(boardWidth) + static_cast<size_t>(x)] != 0) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
    Coverage result;
    // No ink at all, as for an empty text, leaves inkRight at -1 and gives a 0 x 0 coverage.
    if (inkRight < 0) return result;
    result.width = inkRight - inkLeft + 1;
    result.height = inkBottom - inkTop + 1;
    for (int y = inkTop; y <= inkBottom; ++y)
        for (int x = inkLeft; x <= inkRight; ++x)
            result.alpha.push_back(
                board[static_cast<size_t>(y) * static_cast<size_t>(boardWidth) + static_cast<size_t>(x)]);
    return result;
}

namespace {

// The ink grown by `radius` pixels, for an outline with soft outer edges.
Coverage Grown(const Coverage& ink, int radius) {
    Coverage grown;
    grown.width = ink.width + 2 * radius;
    grown.height = ink.height + 2 * radius;
    grown.alpha.assign(static_cast<size_t>(grown.width) * static_cast<size_t>(grown.height), 0);
    for (int y = 0; y < grown.height; ++y)
        for (int x = 0; x < grown.width; ++x) {
            uint8_t best = 0;
            // The limit is a little wider than a true circle: at radius 2 it is 6, so (2, 1) with
            // 5 counts and (2, 2) with 8 does not.
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (dx * dx + dy * dy <= radius * radius + radius)
                        best = std::max(best, ink.At(x - radius + dx, y - radius + dy));
            grown.alpha[static_cast<size_t>(y) * static_cast<size_t>(grown.width) + static_cast<size_t>(x)] = best;
        }
    return grown;
}

void Paint(Canvas& canvas, const Coverage& coverage, int left, int top, Rgb colour) {
    for (int y = 0; y < coverage.height; ++y)
        for (int x = 0; x < coverage.width; ++x) canvas.Blend(left + x, top + y, colour, coverage.At(x, y) / 255.0);
}

}  // namespace

void DrawText(Canvas& canvas, const Font& font, const std::string& text, int pixelSize, int centreX, int centreY,
              const TextStyle& style) {
    const Coverage ink = font.Render(text, pixelSize);
    const int left = centreX - ink.width / 2;
    const int top = centreY - ink.height / 2;
    const int grow = style.outline ? style.outlineWidth : 0;
    const Coverage body = grow > 0 ? Grown(ink, grow) : ink;
    // The shadow is cast by the outlined shape, and goes first so that the later passes cover it.
    if (style.shadow) Paint(canvas, body, left - grow + style.shadowX, top - grow + style.shadowY, *style.shadow);
    if (style.outline && grow > 0) Paint(canvas, body, left - grow, top - grow, *style.outline);
    for (int y = 0; y < ink.height; ++y) {
        // Runs from 0 on the first ink row to 1 on the last: row 5 of 11 gives 0.5. A single row
        // would divide by zero, so it takes the top colour.
        const double t = ink.height > 1 ? static_cast<double>(y) / (ink.height - 1) : 0.0;
        const Rgb colour = Mix(style.fillTop, style.fillBottom, t);
        for (int x = 0; x < ink.width; ++x) canvas.Blend(left + x, top + y, colour, ink.At(x, y) / 255.0);
    }
}

}  // namespace artgen
