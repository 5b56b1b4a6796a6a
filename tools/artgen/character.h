// The game's character: a jointed figure drawn from a rig (its parts, as
// shapes hung on bones between named joints) and one pose per sprite frame
// (where each joint lies in that frame's picture).
#pragma once

#include "canvas.h"
#include "colour.h"
#include "shapes.h"
#include "source_file.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace artgen {

// One rendered frame and its anchor offset: drawn for a character at (x, y),
// the picture's top-left corner lands at (x + offsetX, y + offsetY).
struct Sprite {
    Canvas picture;
    int offsetX = 0;
    int offsetY = 0;
    int AnchorX() const { return -offsetX; }
    int AnchorY() const { return -offsetY; }
};

class Character {
public:
    static Character Load(const std::filesystem::path& rigPath, const std::filesystem::path& posesPath,
                          const NamedColours& colours);

    // Frame i's picture is -offsetY + 1 rows tall: its last row is the anchor
    // row, left clear, and the feet end on the row just above it.
    std::vector<Sprite> RenderFrames() const;

    // The square of frame `frame` at `topLeft` with sides `side` long, drawn
    // afresh `size` pixels wide: shapes, outlines and shading are laid out at
    // that size rather than the frame's pixels being enlarged.
    Canvas RenderView(int frame, Vec2 topLeft, double side, int size) const;

private:
    enum class ShapeKind { Limb, Ellipse, Polygon };
    struct Shape {
        ShapeKind kind = ShapeKind::Limb;
        std::string from, to;         // the bone the shape hangs on
        std::vector<double> numbers;  // limb: ra rb; ellipse: u v ru rv; polygon: u v pairs
        Rgb colour;
        bool detail = false;  // drawn flat over the part, no outline or shading
        SourceLine where;
    };
    struct Part {
        std::string name;
        std::set<int> only;  // empty: every frame
        std::set<int> except;
        std::vector<Shape> shapes;
        bool AppearsIn(int frame) const;
    };
    struct Pose {
        int offsetX = 0, offsetY = 0, width = 0;
        std::map<std::string, Vec2> joints;
    };

    void LoadRig(const std::filesystem::path& path, const NamedColours& colours);
    void LoadPoses(const std::filesystem::path& path);
    Sprite Render(int frame) const;
    // Draws `frame` with its joints at `pose` and every length times `scale`.
    Canvas Paint(int frame, const Pose& pose, double scale, int width, int height) const;
    void FillShape(Mask& mask, const Shape& shape, const Pose& pose, double scale) const;

    std::vector<Part> parts_;
    std::vector<Pose> poses_;
    Rgb outline_, shade_, light_;
    int shadeDepth_ = 3, lightDepth_ = 2;
    double shadeAmount_ = 0.3, lightAmount_ = 0.3;
};

}  // namespace artgen
