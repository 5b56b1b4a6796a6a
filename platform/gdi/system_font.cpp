/*
 * Looks up glyphs, baseline and text widths in one constant table; a returned glyph's ink points
 * into that table, so nobody frees it.
 */
#include "gdi/system_font.h"

#include "gdi/glyph_table.h"

namespace plat::gdi {

Glyph SystemFont::GlyphOf(unsigned char c) {
    const GlyphEntry& entry = kSystemGlyphs.glyphs[c];
    return Glyph{entry.advance, entry.left, entry.top, entry.width, entry.rows, kSystemGlyphs.ink + entry.ink};
}

int SystemFont::Baseline() { return kSystemGlyphs.baseline; }

int64_t SystemFont::TextWidth(const char* text, int length) {
    int64_t width = 0;
    // The cast keeps bytes above 127 from becoming negative indices.
    for (int i = 0; i < length; ++i) width += kSystemGlyphs.glyphs[static_cast<unsigned char>(text[i])].advance;
    return width;
}

}  // namespace plat::gdi
