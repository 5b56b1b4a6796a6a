// The .ico layout (ICONDIR, one ICONDIRENTRY, BITMAPINFOHEADER, palette,
// 4-bit colour rows, 1-bit mask rows) and the generated icon table.
#include "icon_files.h"

#include "byte_writer.h"
#include "source_file.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace artgen {

namespace {

// Packs a 32 x 32 canvas into a single-image, 16-colour icon, and writes a canvas out as C++
// source holding its pixels. For the icon the palette is gathered first, because the colour rows
// store indexes into it; the mask rows then mark the clear pixels. Both writers build their whole
// output in memory and pass it on in one last call, so an icon that breaks a limit throws before
// its file is touched.
constexpr size_t kIconColours = 16;

// Black first: a masked-out pixel must be colour 0 so that it leaves the screen as it was.
std::vector<Rgb> IconPalette(const Canvas& icon) {
    // An opaque black pixel finds this entry and adds no second one.
    std::vector<Rgb> palette{Rgb{}};
    for (int y = 0; y < icon.Height(); ++y)
        for (int x = 0; x < icon.Width(); ++x)
            if (icon.Opaque(x, y) && std::find(palette.begin(), palette.end(), icon.At(x, y)) == palette.end())
                palette.push_back(icon.At(x, y));
    if (palette.size() > kIconColours)
        throw ArtError("the icon has " + std::to_string(palette.size()) + " colours counting black; at most 16 fit");
    // Pads with black, since the image size and the header's colour count of 0 both stand for a
    // full table of 16.
    palette.resize(kIconColours);
    return palette;
}

// The palette must come from this same canvas: an opaque colour missing from a full palette would
// give 16, which does not fit in 4 bits.
uint8_t IndexOf(const std::vector<Rgb>& palette, const Canvas& icon, int x, int y) {
    if (!icon.Opaque(x, y)) return 0;
    return static_cast<uint8_t>(std::find(palette.begin(), palette.end(), icon.At(x, y)) - palette.begin());
}

}  // namespace

void WriteIco(const std::filesystem::path& path, const Canvas& icon) {
    if (icon.Width() != 32 || icon.Height() != 32) throw ArtError("the icon must be 32 x 32");
    const std::vector<Rgb> palette = IconPalette(icon);
    constexpr uint32_t kColourRowBytes = 16;  // 32 pixels of 4 bits
    constexpr uint32_t kMaskRowBytes = 4;     // 32 pixels of 1 bit
    // 40 + 64 + 512 + 128 = 744 bytes.
    constexpr uint32_t kImageBytes = 40 + kIconColours * 4 + 32 * kColourRowBytes + 32 * kMaskRowBytes;

    ByteWriter out;
    out.U16(0);  // ICONDIR
    out.U16(1);  // an icon, not a cursor
    out.U16(1);  // one image
    out.U8(32);  // ICONDIRENTRY
    out.U8(32);
    out.U8(static_cast<uint8_t>(kIconColours));
    out.U8(0);
    out.U16(1);  // planes
    out.U16(4);  // bits per pixel
    out.U32(kImageBytes);
    // The image starts at byte 22, right after the 6-byte directory and its 16-byte entry.
    out.U32(6 + 16);

    out.U32(40);  // BITMAPINFOHEADER; the height counts colour rows and mask rows
    out.U32(32);
    out.U32(64);
    out.U16(1);
    out.U16(4);
    out.U32(0);
    out.U32(32 * kColourRowBytes + 32 * kMaskRowBytes);
    out.U32(0);
    out.U32(0);
    out.U32(0);
    out.U32(0);
    for (const Rgb& colour : palette) {
        out.U8(colour.b);
        out.U8(colour.g);
        out.U8(colour.r);
        out.U8(0);
    }
    // A positive height means rows are stored bottom first. The left pixel of a pair takes the
    // high half: indexes 3 and 10 give 0x3A.
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; x += 2)
            out.U8(static_cast<uint8_t>(IndexOf(palette, icon, x, y) << 4 | IndexOf(palette, icon, x + 1, y)));
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; x += 8) {
            uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (!icon.Opaque(x + bit, y)) bits = static_cast<uint8_t>(bits | (0x80 >> bit));
            out.U8(bits);
        }
    WriteFileAtomically(path, out.Bytes());
}

void WriteIconTableSource(const std::filesystem::path& path, const Canvas& icon, const std::string& idName) {
    std::string text =
        "// Made by corvanel_artgen from the icon's pixel map; edit that, not this.\n"
        "#include \"res/resource.h\"\n"
        "\n"
        "#include <corvanel/resources.h>\n"
        "\n"
        "namespace {\n"
        "\n"
        "const uint32_t kIconPixels[" +
        std::to_string(icon.Width() * icon.Height()) + "] = {\n";
    char word[16];
    for (int y = 0; y < icon.Height(); ++y)
        for (int x = 0; x < icon.Width(); ++x) {
            const Rgb c = icon.At(x, y);
            const uint32_t argb = icon.Opaque(x, y) ? 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b : 0u;
            std::snprintf(word, sizeof word, " 0x%08X,", argb);
            if (x % 8 == 0) text += "   ";
            text += word;
            // The second test ends a row whose width is not a multiple of 8, so the next row
            // starts on its own line.
            if (x % 8 == 7 || x == icon.Width() - 1) text += "\n";
        }
    text +=
        "};\n"
        "\n"
        "const CorvanelIconResource kIcons[] = {\n"
        "    {" +
        idName + ", " + std::to_string(icon.Width()) +
        ", kIconPixels},\n"
        "};\n"
        "\n"
        "}  // namespace\n"
        "\n"
        "extern \"C\" const CorvanelIconResource* corvanel_icon_resources(int* count) {\n"
        "    if (count)\n"
        "        *count = static_cast<int>(sizeof kIcons / sizeof kIcons[0]);\n"
        "    return kIcons;\n"
        "}\n";
    WriteFileAtomically(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace artgen
