// The system font as a table of monochrome glyphs on 16-pixel cells, made
// at build time by tools/glyph_table from a TrueType file, so that every
// build (desktop, headless, the page) draws the same pixels with no font
// file or rasteriser at run time.
#pragma once

#include <cstdint>

namespace plat::gdi {

struct GlyphEntry {
    int16_t advance, left, top, width, rows;
    uint32_t ink;  // offset of width * rows bytes (1: drawn) in GlyphTable::ink
};

struct GlyphTable {
    const char* font;  // the file it was made from
    int baseline;      // from the top of a cell down to the baseline
    GlyphEntry glyphs[256];
    const uint8_t* ink;
};

extern const GlyphTable kSystemGlyphs;

}  // namespace plat::gdi
