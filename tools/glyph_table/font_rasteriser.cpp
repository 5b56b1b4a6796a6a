/*
 * Opens a font with FreeType, settles on one pixel size for it, and turns single characters into
 * one-byte-per-pixel glyphs. Open does all the setup that can fail and hands the library and face
 * to the object it returns. The chosen size stays set on the face, so each Render call draws at
 * that size. Render copies its result out of the face's glyph slot, which the next load
 * overwrites.
 */
#include "font_rasteriser.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <cstddef>
#include <utility>

namespace glyph_table {

namespace {
constexpr int kCellHeight = 16;
}

// Owns both handles. The face goes first, because closing the library also destroys its faces. The
// null checks let Open return early with only part of the setup done.
struct FontRasteriser::FreeType {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    ~FreeType() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

FontRasteriser::FontRasteriser(std::unique_ptr<FreeType> freetype, int baseline)
    : freetype_(std::move(freetype)), baseline_(baseline) {}
// Defined here because unique_ptr needs the complete FreeType type to delete it.
FontRasteriser::~FontRasteriser() = default;

std::unique_ptr<FontRasteriser> FontRasteriser::Open(const std::string& path, std::string* error) {
    auto freetype = std::make_unique<FreeType>();
    if (FT_Init_FreeType(&freetype->library) != 0) {
        *error = "cannot start FreeType";
        return nullptr;
    }
    // FREETYPE_PROPERTIES may change the hinting engine; pin it so that every
    // machine makes the same pixels.
    FT_UInt interpreter = TT_INTERPRETER_VERSION_40;
    FT_Property_Set(freetype->library, "truetype", "interpreter-version", &interpreter);
    if (FT_New_Face(freetype->library, path.c_str(), 0, &freetype->face) != 0) {
        *error = "cannot load the font file \"" + path + "\"";
        return nullptr;
    }
    FT_Face face = freetype->face;
    for (int pixels = kCellHeight; pixels > 0; --pixels) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) continue;
        // FreeType gives these in 64ths of a pixel, with the descender negative below the
        // baseline; both are rounded up so no part is cut. An ascender of 800 and descender of
        // -192 give 13 + 3, which just fits, with the baseline at 13.
        const long ascent = (face->size->metrics.ascender + 63) >> 6;
        const long descent = (-face->size->metrics.descender + 63) >> 6;
        if (ascent + descent <= kCellHeight) {
            return std::unique_ptr<FontRasteriser>(
                new FontRasteriser(std::move(freetype), static_cast<int>(kCellHeight - descent)));
        }
    }
    *error = "the font file \"" + path + "\" has no size that fits a cell";
    return nullptr;
}

RasterGlyph FontRasteriser::Render(unsigned char c) {
    RasterGlyph glyph;
    FT_Face face = freetype_->face;
    if (FT_Load_Char(face, c, FT_LOAD_TARGET_MONO | FT_LOAD_NO_AUTOHINT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
        return glyph;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Rounded to the nearest pixel: 480 / 64 = 7.5 becomes 8.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return glyph;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.ink.resize(static_cast<size_t>(glyph.width) * glyph.rows);
    const int stride = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (int y = 0; y < glyph.rows; ++y) {
        // A negative pitch means the rows are stored bottom first, so the top row is read from the
        // end.
        const int sourceRow = bitmap.pitch < 0 ? glyph.rows - 1 - y : y;
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(sourceRow) * stride;
        for (int x = 0; x < glyph.width; ++x) {
            // Eight pixels to a byte, the leftmost in the highest bit: x = 10 is bit 5 of byte 1.
            glyph.ink[static_cast<size_t>(y) * glyph.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
    }
    return glyph;
}

}  // namespace glyph_table
