// The system font rasterised by FreeType at run time.
#include "gdi/system_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <cstdio>
#include <memory>

namespace plat::gdi {

struct SystemFont::Rasteriser {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    // The face goes first because it belongs to the library. Either pointer can still be null when
    // Load gives up halfway.
    ~Rasteriser() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

SystemFont::SystemFont() : path_(CORVANEL_FONT_FILE) {}
// Defined here, where Rasteriser is a complete type, as the unique_ptr member needs for deleting
// it.
SystemFont::~SystemFont() = default;

bool SystemFont::Load() {
    // Held locally until a size fits, so that each failing return releases the library and the
    // face and leaves the member untouched.
    auto freetype = std::make_unique<Rasteriser>();
    if (FT_Init_FreeType(&freetype->library) != 0) {
        std::fprintf(stderr, "TextOutA: cannot start FreeType\n");
        return false;
    }
    // FREETYPE_PROPERTIES may change the hinting engine; pin it so that every
    // machine draws the same pixels.
    FT_UInt interpreter = TT_INTERPRETER_VERSION_40;
    FT_Property_Set(freetype->library, "truetype", "interpreter-version", &interpreter);
    if (FT_New_Face(freetype->library, path_.c_str(), 0, &freetype->face) != 0) {
        std::fprintf(stderr, "TextOutA: cannot load the font file \"%s\"; text is not drawn\n", path_.c_str());
        return false;
    }
    // The largest size whose ascent and descent fit the cell; the spare rows
    // go above, as internal leading.
    FT_Face face = freetype->face;
    for (int pixels = kCellHeight; pixels > 0; --pixels) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) continue;
        // The metrics are in 1/64 pixel, and adding 63 before the shift rounds up so that no row
        // is lost. An ascender of 800 gives 863 >> 6 = 13 and a descender of -190 gives 253 >> 6 =
        // 3; together they are 16 and just fit.
        const long ascent = (face->size->metrics.ascender + 63) >> 6;
        const long descent = (-face->size->metrics.descender + 63) >> 6;
        if (ascent + descent <= kCellHeight) {
            // Counting from the bottom of the cell puts the spare rows on top: ascent 11 and
            // descent 3 give baseline 13, with two rows free above. The face keeps the size just
            // set, and GlyphOf renders at it.
            baseline_ = static_cast<int>(kCellHeight - descent);
            rasteriser_ = std::move(freetype);
            return true;
        }
    }
    std::fprintf(stderr, "TextOutA: the font file \"%s\" has no size that fits a cell\n", path_.c_str());
    return false;
}

const Glyph& SystemFont::GlyphOf(unsigned char c) {
    std::unique_ptr<Glyph>& cached = glyphs_[c];
    if (cached) return *cached;
    // Stored before anything can fail, so a character that does not load is remembered as empty
    // and not tried again.
    cached = std::make_unique<Glyph>();
    FT_Face face = rasteriser_->face;
    if (FT_Load_Char(face, c, FT_LOAD_TARGET_MONO | FT_LOAD_NO_AUTOHINT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) {
        return *cached;  // an empty glyph: nothing drawn, no advance
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    Glyph& glyph = *cached;
    // Rounds from 1/64 pixel to the nearest whole one: 544, which is 8.5 pixels, gives 576 >> 6 =
    // 9.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return glyph;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.ink.resize(static_cast<size_t>(glyph.width) * glyph.rows);
    // A negative pitch means that the bottom row comes first in memory. With 3 rows, y = 0 then
    // reads source row 2, so ink is stored top row first either way.
    const int stride = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
    for (int y = 0; y < glyph.rows; ++y) {
        const int sourceRow = bitmap.pitch < 0 ? glyph.rows - 1 - y : y;
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(sourceRow) * stride;
        for (int x = 0; x < glyph.width; ++x) {
            // Eight pixels share a byte, the leftmost in the highest bit: x = 10 is byte 1,
            // shifted right by 5.
            glyph.ink[static_cast<size_t>(y) * glyph.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
    }
    return glyph;
}

// References handed out by GlyphOf are invalid after this. Going back to NotLoaded also clears an
// earlier failure, so the next Available() tries to load again.
void SystemFont::Unload() {
    for (auto& glyph : glyphs_) glyph.reset();
    rasteriser_.reset();
    state_ = State::NotLoaded;
}

}  // namespace plat::gdi
