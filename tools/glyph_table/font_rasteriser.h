// A TrueType file rasterised by FreeType into the layer's monochrome glyphs
// on 16-pixel cells (platform/gdi/system_font.h): the largest size whose
// ascent and descent fit the cell, the spare rows above as internal leading.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace glyph_table {

struct RasterGlyph {
    int advance = 0, left = 0, top = 0, width = 0, rows = 0;
    std::vector<unsigned char> ink;  // width * rows, 1 where the glyph is drawn
};

class FontRasteriser {
public:
    // Null, with the reason in `error`, when the file cannot be used.
    static std::unique_ptr<FontRasteriser> Open(const std::string& path, std::string* error);
    ~FontRasteriser();

    // From the top of a cell down to the baseline.
    int Baseline() const { return baseline_; }
    // Latin-1 code point `c`; empty (no ink, no advance) when the font has none.
    RasterGlyph Render(unsigned char c);

private:
    struct FreeType;
    explicit FontRasteriser(std::unique_ptr<FreeType> freetype, int baseline);

    std::unique_ptr<FreeType> freetype_;
    int baseline_ = 0;
};

}  // namespace glyph_table
