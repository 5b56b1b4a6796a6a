// corvanel_glyph_table FONT.ttf OUT.cpp: writes the glyphs FreeType draws
// from FONT.ttf on this machine as the C++ table every build's system font
// reads (platform/gdi/glyph_table.h). OUT.cpp is written whole or not at all:
// through a hidden file beside it, renamed into place.
#include "font_rasteriser.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The table as C++ source.
std::string TableSource(const std::string& fontFile, glyph_table::FontRasteriser& font) {
    // One pass fills both: `entries` gets a row per character code, in order, and `ink` joins the
    // pixels of every glyph end to end.
    std::string entries;
    std::vector<unsigned char> ink;
    for (int c = 0; c < 256; ++c) {
        const glyph_table::RasterGlyph glyph = font.Render(static_cast<unsigned char>(c));
        // The last number is where this glyph's ink starts, so it must be taken before the ink is
        // appended. If the first glyph is 6 by 8, the second starts at 48.
        entries += "    {" + std::to_string(glyph.advance) + ", " + std::to_string(glyph.left) + ", " +
                   std::to_string(glyph.top) + ", " + std::to_string(glyph.width) + ", " + std::to_string(glyph.rows) +
                   ", " + std::to_string(ink.size()) + "},\n";
        ink.insert(ink.end(), glyph.ink.begin(), glyph.ink.end());
    }
    std::string inkText;
    // Starts a new source line every 64 values.
    for (size_t i = 0; i < ink.size(); ++i) inkText += (i % 64 ? "" : "\n    ") + std::to_string(ink[i]) + ",";
    // The closing 0 after the ink keeps the array from being empty even when no glyph has any.
    return "// Made by corvanel_glyph_table from " + fontFile + "; not to be edited.\n" +
           "#include \"gdi/glyph_table.h\"\n\nnamespace plat::gdi {\nnamespace {\n\n" + "const uint8_t kInk[] = {" +
           inkText + "\n    0};\n\n}  // namespace\n\n" + "const GlyphTable kSystemGlyphs = {\"" + fontFile + "\", " +
           std::to_string(font.Baseline()) + ", {\n" + entries + "}, kInk};\n\n}  // namespace plat::gdi\n";
}

bool WriteWhole(const std::filesystem::path& path, const std::string& text) {
    // For out/glyphs.cpp this is out/.glyphs.cpp.part. Staying in the same directory keeps the
    // rename within one file system.
    std::filesystem::path hidden = path.parent_path() / ("." + path.filename().string() + ".part");
    {
        std::ofstream out(hidden, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffered text, so the check below also catches a late write error,
        // as well as a failed open.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(hidden, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(hidden, path, error);
    if (error) std::filesystem::remove(hidden, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: corvanel_glyph_table FONT.ttf OUT.cpp\n");
        // Wrong usage exits with 2, failures while working with 1.
        return 2;
    }
    std::string error;
    // The font is opened before any output is touched, so an unusable font leaves an existing
    // OUT.cpp as it was.
    const auto font = glyph_table::FontRasteriser::Open(argv[1], &error);
    if (!font) {
        std::fprintf(stderr, "corvanel_glyph_table: %s\n", error.c_str());
        return 1;
    }
    if (!WriteWhole(argv[2], TableSource(argv[1], *font))) {
        std::fprintf(stderr, "corvanel_glyph_table: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
