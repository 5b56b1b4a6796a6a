// The system font as a table, for builds without FreeType: what
// corvanel_glyph_table writes from the native build's SystemFont.
#pragma once

#include <cstdint>

namespace plat::gdi {

struct GlyphEntry {
    int16_t advance, left, top, width, rows;
    uint32_t ink;  // offset of width * rows bytes (1: drawn) in GlyphTable::ink
};

struct GlyphTable {
    const char* font;  // the file it was made from
    int baseline;
    GlyphEntry glyphs[256];
    const uint8_t* ink;
};

extern const GlyphTable kSystemGlyphs;

}  // namespace plat::gdi
