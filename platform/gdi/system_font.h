// The one font of the layer: a TrueType file rasterised by FreeType into
// monochrome glyphs on 16-pixel cells, loaded on first use. The web build has
// no FreeType: it reads the same glyphs from a table made at build time by
// corvanel_glyph_table, so that its text has the same pixels.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::gdi {

struct Glyph {
    int advance = 0;  // pixels to the next cell
    int left = 0;     // from the pen position to the first column
    int top = 0;      // from the baseline up to the first row
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> ink;  // width * rows, 1 where the glyph is drawn
};

class SystemFont {
public:
    static constexpr int kCellHeight = 16;

    static SystemFont& Get();
    ~SystemFont();

    // False when the font file cannot be used (said once on stderr).
    bool Available();
    // The glyph of a character; bytes are Latin-1 code points. Call only
    // when Available().
    const Glyph& GlyphOf(unsigned char c);
    // From the top of a cell down to the baseline.
    int Baseline() const { return baseline_; }
    int64_t TextWidth(const char* text, int length);

    // Drops the loaded font and uses another file from the next call on;
    // gives back the file used until now.
    std::string UseFontFile(const std::string& path);

private:
    SystemFont();
    bool Load();
    void Unload();

    struct Rasteriser;  // FreeType here; nothing in the web build
    std::string path_;
    enum class State { NotLoaded, Loaded, Failed } state_ = State::NotLoaded;
    std::unique_ptr<Rasteriser> rasteriser_;
    int baseline_ = 0;
    std::array<std::unique_ptr<Glyph>, 256> glyphs_;
};

}  // namespace plat::gdi
