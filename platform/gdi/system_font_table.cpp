// The system font from the table made at build time (gdi/glyph_table.h):
// the browser has no FreeType. The font file cannot change here.
#include "gdi/glyph_table.h"
#include "gdi/system_font.h"

namespace plat::gdi {

struct SystemFont::Rasteriser {};

SystemFont::SystemFont() : path_(CORVANEL_FONT_FILE) {}
SystemFont::~SystemFont() = default;

bool SystemFont::Load() {
    baseline_ = kSystemGlyphs.baseline;
    return true;
}

const Glyph& SystemFont::GlyphOf(unsigned char c) {
    std::unique_ptr<Glyph>& cached = glyphs_[c];
    if (cached) return *cached;
    const GlyphEntry& entry = kSystemGlyphs.glyphs[c];
    cached = std::make_unique<Glyph>();
    cached->advance = entry.advance;
    cached->left = entry.left;
    cached->top = entry.top;
    cached->width = entry.width;
    cached->rows = entry.rows;
    const uint8_t* ink = kSystemGlyphs.ink + entry.ink;
    cached->ink.assign(ink, ink + static_cast<size_t>(entry.width) * entry.rows);
    return *cached;
}

void SystemFont::Unload() {
    for (auto& glyph : glyphs_) glyph.reset();
    state_ = State::NotLoaded;
}

}  // namespace plat::gdi
