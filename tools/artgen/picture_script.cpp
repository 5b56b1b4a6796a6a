// The drawing commands of picture scripts:
//   size W H                              the canvas, all clear; must come first
//   fill COLOUR                           the whole canvas
//   gradient L T R B TOP BOTTOM           a rectangle shading from TOP to BOTTOM
//   rect L T R B COLOUR                   right and bottom exclusive
//   roundrect L T R B RADIUS COLOUR [BOTTOM]
//   ellipse CX CY RX RY COLOUR
//   polygon COLOUR X Y X Y X Y ...
//   line X1 Y1 X2 Y2 WIDTH COLOUR         a rod with round ends
//   scatter COLOUR COUNT L T R B SEED     single pixels spread over a rectangle
//   sprite FRAME X Y                      a character frame anchored at (X, Y)
//   text "TEXT" SIZE CX CY fill TOP [BOTTOM] [outline COLOUR WIDTH] [shadow COLOUR DX DY]
#include "picture_script.h"

#include "shapes.h"
#include "source_file.h"

#include <cstdint>

namespace artgen {

namespace {

void PaintMask(Canvas& canvas, const Mask& mask, Rgb colour) {
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x)
            if (mask.Test(x, y)) canvas.Set(x, y, colour);
}

void PaintMaskGradient(Canvas& canvas, const Mask& mask, int top, int bottom, Rgb from, Rgb to) {
    for (int y = 0; y < mask.Height(); ++y) {
        const double t = bottom - top > 1 ? static_cast<double>(y - top) / (bottom - top - 1) : 0.0;
        const Rgb colour = Mix(from, to, t < 0 ? 0 : (t > 1 ? 1 : t));
        for (int x = 0; x < mask.Width(); ++x)
            if (mask.Test(x, y)) canvas.Set(x, y, colour);
    }
}

TextStyle ReadTextStyle(const SourceLine& line, size_t at, const NamedColours& colours) {
    TextStyle style;
    bool haveFill = false;
    while (at < line.Size()) {
        const std::string& key = line.Word(at);
        if (key == "fill") {
            style.fillTop = style.fillBottom = colours.Get(line.Word(at + 1), line);
            at += 2;
            if (at < line.Size() && line.Word(at) != "outline" && line.Word(at) != "shadow")
                style.fillBottom = colours.Get(line.Word(at++), line);
            haveFill = true;
        } else if (key == "outline") {
            style.outline = colours.Get(line.Word(at + 1), line);
            style.outlineWidth = line.Int(at + 2);
            at += 3;
        } else if (key == "shadow") {
            style.shadow = colours.Get(line.Word(at + 1), line);
            style.shadowX = line.Int(at + 2);
            style.shadowY = line.Int(at + 3);
            at += 4;
        } else {
            line.Fail("unknown text option '" + key + "'");
        }
    }
    if (!haveFill) line.Fail("text needs a fill colour");
    return style;
}

}  // namespace

Canvas DrawPicture(const std::filesystem::path& script, const NamedColours& colours, const Font& font,
                   const std::vector<Sprite>& sprites) {
    SourceFile file(script);
    SourceLine line;
    Canvas canvas;
    bool sized = false;
    while (file.Next(line)) {
        const std::string& command = line.Word(0);
        if (command == "size") {
            line.ExpectCount(3);
            if (sized) line.Fail("the size is given twice");
            canvas = Canvas(line.Int(1), line.Int(2));
            sized = true;
            continue;
        }
        if (!sized) line.Fail("the script must start with 'size'");
        Mask mask(canvas.Width(), canvas.Height());
        if (command == "fill") {
            line.ExpectCount(2);
            FillRect(mask, 0, 0, canvas.Width(), canvas.Height());
            PaintMask(canvas, mask, colours.Get(line.Word(1), line));
        } else if (command == "gradient") {
            line.ExpectCount(7);
            FillRect(mask, line.Int(1), line.Int(2), line.Int(3), line.Int(4));
            PaintMaskGradient(canvas, mask, line.Int(2), line.Int(4), colours.Get(line.Word(5), line),
                              colours.Get(line.Word(6), line));
        } else if (command == "rect") {
            line.ExpectCount(6);
            FillRect(mask, line.Int(1), line.Int(2), line.Int(3), line.Int(4));
            PaintMask(canvas, mask, colours.Get(line.Word(5), line));
        } else if (command == "roundrect") {
            line.ExpectAtLeast(7);
            if (line.Size() > 8) line.Fail("roundrect takes one or two colours");
            FillRoundRect(mask, line.Int(1), line.Int(2), line.Int(3), line.Int(4), line.Int(5));
            const Rgb top = colours.Get(line.Word(6), line);
            const Rgb bottom = line.Size() == 8 ? colours.Get(line.Word(7), line) : top;
            PaintMaskGradient(canvas, mask, line.Int(2), line.Int(4), top, bottom);
        } else if (command == "ellipse") {
            line.ExpectCount(6);
            FillEllipse(mask, Vec2{line.Number(1), line.Number(2)}, Vec2{1, 0}, line.Number(3), line.Number(4));
            PaintMask(canvas, mask, colours.Get(line.Word(5), line));
        } else if (command == "polygon") {
            if (line.Size() < 8 || line.Size() % 2 != 0)
                line.Fail("a polygon needs a colour and at least three x y corners");
            std::vector<Vec2> corners;
            for (size_t i = 2; i + 1 < line.Size(); i += 2) corners.push_back(Vec2{line.Number(i), line.Number(i + 1)});
            FillPolygon(mask, corners);
            PaintMask(canvas, mask, colours.Get(line.Word(1), line));
        } else if (command == "line") {
            line.ExpectCount(7);
            const double radius = line.Number(5) / 2.0;
            FillCapsule(mask, Vec2{line.Number(1), line.Number(2)}, Vec2{line.Number(3), line.Number(4)}, radius,
                        radius);
            PaintMask(canvas, mask, colours.Get(line.Word(6), line));
        } else if (command == "scatter") {
            line.ExpectCount(8);
            const Rgb colour = colours.Get(line.Word(1), line);
            const int left = line.Int(3), top = line.Int(4), right = line.Int(5), bottom = line.Int(6);
            if (right <= left || bottom <= top) line.Fail("scatter needs a non-empty rectangle");
            // A fixed little generator, so the same seed always scatters the same way.
            uint32_t state = static_cast<uint32_t>(line.Int(7));
            auto next = [&state] {
                state = state * 1664525u + 1013904223u;
                return state >> 8;
            };
            for (int i = 0; i < line.Int(2); ++i) {
                const int x = left + static_cast<int>(next() % static_cast<uint32_t>(right - left));
                const int y = top + static_cast<int>(next() % static_cast<uint32_t>(bottom - top));
                canvas.Set(x, y, colour);
            }
        } else if (command == "sprite") {
            line.ExpectCount(4);
            const int frame = line.Int(1);
            if (frame < 0 || frame >= static_cast<int>(sprites.size()))
                line.Fail("no character frame " + std::to_string(frame));
            const Sprite& sprite = sprites[static_cast<size_t>(frame)];
            canvas.Draw(sprite.picture, line.Int(2) + sprite.offsetX, line.Int(3) + sprite.offsetY);
        } else if (command == "text") {
            line.ExpectAtLeast(7);
            DrawText(canvas, font, line.Word(1), line.Int(2), line.Int(3), line.Int(4),
                     ReadTextStyle(line, 5, colours));
        } else {
            line.Fail("unknown command '" + command + "'");
        }
    }
    if (!sized) throw ArtError(script.string() + ": empty picture script");
    return canvas;
}

}  // namespace artgen
