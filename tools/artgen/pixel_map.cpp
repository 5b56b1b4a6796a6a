// Reading text pixel maps.
#include "pixel_map.h"

#include "source_file.h"

#include <map>
#include <optional>

namespace artgen {

// Header lines are read until 'pixels', which reads the rows and returns. 'size' and 'colour' may
// come in either order, but both must precede 'pixels'.
Canvas LoadPixelMap(const std::filesystem::path& path, const NamedColours& colours) {
    SourceFile file(path);
    SourceLine line;
    int width = 0, height = 0;
    std::map<char, std::optional<Rgb>> legend;
    while (file.Next(line)) {
        const std::string& word = line.Word(0);
        if (word == "size") {
            line.ExpectCount(3);
            width = line.Int(1);
            height = line.Int(2);
            if (width <= 0 || height <= 0) line.Fail("the size must be positive");
        } else if (word == "colour") {
            line.ExpectCount(3);
            if (line.Word(1).size() != 1) line.Fail("a legend entry names one character");
            // "clear" is stored as an empty optional, so it counts as a known character that draws
            // nothing, unlike one absent from the legend.
            const std::optional<Rgb> colour =
                line.Word(2) == "clear" ? std::nullopt : std::optional<Rgb>(colours.Get(line.Word(2), line));
            if (!legend.emplace(line.Word(1)[0], colour).second)
                line.Fail("'" + line.Word(1) + "' is in the legend twice");
        } else if (word == "pixels") {
            line.ExpectCount(1);
            // A 'size' line cannot leave zero here, so zero means none was read.
            if (width == 0) line.Fail("'pixels' before 'size'");
            Canvas canvas(width, height);
            for (int y = 0; y < height; ++y) {
                std::string row;
                SourceLine where;
                // At the end of the file there is no row to name, so the error points at the
                // 'pixels' line. Wrong rows are reported at their own line through `where`.
                if (!file.NextRaw(row, where)) line.Fail("the map has fewer than " + std::to_string(height) + " rows");
                if (static_cast<int>(row.size()) != width)
                    where.Fail("a row of " + std::to_string(row.size()) + " characters, not " + std::to_string(width));
                for (int x = 0; x < width; ++x) {
                    const auto found = legend.find(row[static_cast<size_t>(x)]);
                    if (found == legend.end())
                        where.Fail(std::string("'") + row[static_cast<size_t>(x)] + "' is not in the legend");
                    if (found->second) canvas.Set(x, y, *found->second);
                }
            }
            // Next skips blank and comment lines, so those may still follow the rows.
            if (file.Next(line)) line.Fail("nothing may follow the pixel rows");
            return canvas;
        } else {
            line.Fail("unknown word '" + word + "'");
        }
    }
    throw ArtError(path.string() + ": no 'pixels' section");
}

}  // namespace artgen
