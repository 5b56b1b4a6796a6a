// What every build's system font shares; where the glyphs come from is
// system_font_freetype.cpp (FreeType at run time) or system_font_table.cpp
// (a table the same code made at build time).
#include "gdi/system_font.h"

#include <utility>

namespace plat::gdi {

SystemFont& SystemFont::Get() {
    // Never destroyed, like every service of the layer: the program's static
    // objects may still call in from their destructors.
    static SystemFont* const font = new SystemFont;
    return *font;
}

bool SystemFont::Available() {
    if (state_ == State::NotLoaded) state_ = Load() ? State::Loaded : State::Failed;
    return state_ == State::Loaded;
}

int64_t SystemFont::TextWidth(const char* text, int length) {
    int64_t width = 0;
    for (int i = 0; i < length; ++i) width += GlyphOf(static_cast<unsigned char>(text[i])).advance;
    return width;
}

std::string SystemFont::UseFontFile(const std::string& path) {
    Unload();
    return std::exchange(path_, path);
}

}  // namespace plat::gdi
