// The one font of the layer: monochrome glyphs on 16-pixel cells, read from
// the table made at build time (gdi/glyph_table.h). Bytes are Latin-1 code
// points; a character the font lacks is an empty glyph (no ink, no advance).
#pragma once

#include <cstdint>

namespace plat::gdi {

struct Glyph {
    int advance = 0;  // pixels to the next cell
    int left = 0;     // from the pen position to the first column
    int top = 0;      // from the baseline up to the first row
    int width = 0;
    int rows = 0;
    const uint8_t* ink = nullptr;  // width * rows, 1 where the glyph is drawn
};

class SystemFont {
public:
    static constexpr int kCellHeight = 16;

    static Glyph GlyphOf(unsigned char c);
    // From the top of a cell down to the baseline.
    static int Baseline();
    static int64_t TextWidth(const char* text, int length);
};

}  // namespace plat::gdi
