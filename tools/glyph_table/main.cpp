// corvanel_glyph_table OUT.cpp: writes the system font, as FreeType draws it
// on this machine through the layer's own SystemFont, as a C++ table
// (platform/gdi/glyph_table.h) for the web build, which has no FreeType.
#include "gdi/glyph_table.h"
#include "gdi/system_font.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Collects the metrics of all 256 single-byte characters and joins their ink into one array, then
// prints both as C++ source. Each table entry ends with the offset at which its glyph's ink
// begins. The exit code is 2 for wrong arguments, 1 for an unavailable font or a failed write, and
// 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvanel_glyph_table OUT.cpp\n");
        return 2;
    }
    plat::gdi::SystemFont& font = plat::gdi::SystemFont::Get();
    if (!font.Available()) return 1;
    const std::string fontFile = CORVANEL_FONT_FILE;
    std::string entries;
    std::vector<uint8_t> ink;
    for (int c = 0; c < 256; ++c) {
        const plat::gdi::Glyph& glyph = font.GlyphOf(static_cast<unsigned char>(c));
        // ink.size() is read before this glyph's ink is appended, which makes it the start offset:
        // if glyph 0 has 6 bytes, glyph 1 gets offset 6.
        entries += "    {" + std::to_string(glyph.advance) + ", " + std::to_string(glyph.left) + ", " +
                   std::to_string(glyph.top) + ", " + std::to_string(glyph.width) + ", " +
                   std::to_string(glyph.rows) + ", " + std::to_string(ink.size()) + "},\n";
        ink.insert(ink.end(), glyph.ink.begin(), glyph.ink.end());
    }
    std::string inkText;
    for (size_t i = 0; i < ink.size(); ++i) inkText += (i % 64 ? "" : "\n    ") + std::to_string(ink[i]) + ",";
    std::ofstream out(argv[1], std::ios::trunc);
    // The closing 0 in kInk keeps the array from being empty and gives a trailing inkless glyph's
    // offset an element to point at.
    out << "// Made by corvanel_glyph_table from " << fontFile << "; not to be edited.\n"
        << "#include \"gdi/glyph_table.h\"\n\nnamespace plat::gdi {\nnamespace {\n\n"
        << "const uint8_t kInk[] = {" << inkText << "\n    0};\n\n}  // namespace\n\n"
        << "const GlyphTable kSystemGlyphs = {\"" << fontFile << "\", " << font.Baseline() << ", {\n"
        << entries << "}, kInk};\n\n}  // namespace plat::gdi\n";
    // Closing flushes the buffer, so the test below also catches late write errors.
    out.close();
    if (!out) {
        std::fprintf(stderr, "corvanel_glyph_table: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
