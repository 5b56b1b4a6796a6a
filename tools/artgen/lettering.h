// Lettering from a TrueType font through FreeType, drawn onto a canvas with
// an optional outline and drop shadow.
#pragma once

#include "canvas.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace artgen {

// How much of each pixel the ink of a text covers (0 to 255), cropped to the ink.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
    uint8_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

struct TextStyle {
    Rgb fillTop, fillBottom;  // a vertical gradient over the ink
    std::optional<Rgb> outline;
    int outlineWidth = 0;
    std::optional<Rgb> shadow;
    int shadowX = 0, shadowY = 0;
};

class Font {
public:
    explicit Font(const std::filesystem::path& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    Coverage Render(const std::string& text, int pixelSize) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Draws `text` with its ink centred on (centreX, centreY).
void DrawText(Canvas& canvas, const Font& font, const std::string& text, int pixelSize, int centreX, int centreY,
              const TextStyle& style);

}  // namespace artgen
