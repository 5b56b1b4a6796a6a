// Loading the rig and the poses, and drawing each frame: every part gets a
// one-pixel outline and cel shading (light from the upper left), then the
// whole figure one more pixel of outline. A view drawn larger than the
// frame widens outlines and shading with it.
#include "character.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace artgen {

namespace {

// Turns a rig file and a poses file into pictures. The rig lists parts made of shapes that hang
// between named joints, and the poses say where those joints are in each frame; in both files a
// line's first word decides how it is read, and shapes and joints belong to the latest part or
// frame above them. Names meet only when a frame is drawn, so a joint missing from a pose comes to
// light there and not while loading. Parts are painted in rig order, later ones over earlier ones.
std::set<int> FrameList(const SourceLine& line, size_t first) {
    std::set<int> frames;
    for (size_t i = first; i < line.Size(); ++i) frames.insert(line.Int(i));
    return frames;
}

}  // namespace

bool Character::Part::AppearsIn(int frame) const {
    // An empty list restricts nothing, so a part with neither list appears in every frame.
    if (!only.empty() && !only.contains(frame)) return false;
    return !except.contains(frame);
}

Character Character::Load(const std::filesystem::path& rigPath, const std::filesystem::path& posesPath,
                          const NamedColours& colours) {
    Character character;
    character.LoadRig(rigPath, colours);
    character.LoadPoses(posesPath);
    return character;
}

void Character::LoadRig(const std::filesystem::path& path, const NamedColours& colours) {
    SourceFile file(path);
    SourceLine line;
    bool haveColours = false;
    while (file.Next(line)) {
        const std::string& word = line.Word(0);
        if (word == "colours") {
            line.ExpectCount(4);
            outline_ = colours.Get(line.Word(1), line);
            shade_ = colours.Get(line.Word(2), line);
            light_ = colours.Get(line.Word(3), line);
            haveColours = true;
        } else if (word == "shading") {
            line.ExpectCount(5);
            shadeDepth_ = line.Int(1);
            shadeAmount_ = line.Number(2);
            lightDepth_ = line.Int(3);
            lightAmount_ = line.Number(4);
        } else if (word == "part") {
            line.ExpectAtLeast(2);
            Part part;
            part.name = line.Word(1);
            if (line.Size() > 2) {
                if (line.Word(2) == "only")
                    part.only = FrameList(line, 3);
                else if (line.Word(2) == "except")
                    part.except = FrameList(line, 3);
                else
                    line.Fail("expected 'only' or 'except' after the part's name");
            }
            parts_.push_back(std::move(part));
        } else {
            if (parts_.empty()) line.Fail("a shape before the first 'part'");
            Shape shape;
            // Kept with the shape because some faults, such as a joint without a place, show only
            // while drawing and are then reported against this line.
            shape.where = line;
            size_t at = 0;
            // A leading 'detail' moves the rest along by one word, so the positions and counts
            // below are relative to `at`: a limb is 6 words from its kind on, an ellipse 8.
            if (word == "detail") {
                shape.detail = true;
                at = 1;
            }
            const std::string& kind = line.Word(at);
            shape.from = line.Word(at + 1);
            shape.to = line.Word(at + 2);
            size_t colourAt = 0;
            if (kind == "limb") {
                line.ExpectCount(at + 6);
                colourAt = at + 5;
                shape.numbers = {line.Number(at + 3), line.Number(at + 4)};
            } else if (kind == "ellipse") {
                line.ExpectCount(at + 8);
                colourAt = at + 7;
                for (size_t i = at + 3; i < at + 7; ++i) shape.numbers.push_back(line.Number(i));
            } else if (kind == "polygon") {
                colourAt = at + 3;
                // The colour stands before the corners because their number varies. Three corners
                // make 10 words from the kind on, 4 fixed and 6 numbers; an odd number left over
                // would be half a corner.
                if (line.Size() < at + 10 || (line.Size() - at - 4) % 2 != 0)
                    line.Fail("a polygon needs its colour and at least three u v corners");
                for (size_t i = at + 4; i < line.Size(); ++i) shape.numbers.push_back(line.Number(i));
            } else {
                line.Fail("unknown shape '" + kind + "'");
            }
            shape.kind = kind == "limb" ? ShapeKind::Limb : kind == "ellipse" ? ShapeKind::Ellipse : ShapeKind::Polygon;
            shape.colour = colours.Get(line.Word(colourAt), line);
            parts_.back().shapes.push_back(std::move(shape));
        }
    }
    // Tested after the last line, so the 'colours' line may stand anywhere in the file.
    if (!haveColours) throw ArtError(path.string() + ": no 'colours' line (outline, shade and light)");
}

void Character::LoadPoses(const std::filesystem::path& path) {
    SourceFile file(path);
    SourceLine line;
    while (file.Next(line)) {
        const std::string& word = line.Word(0);
        if (word == "frame") {
            // frame N offset DX DY width W [from M [shift X Y]]
            line.ExpectAtLeast(7);
            // A frame's number has to equal its index in poses_, which 'from' and the drawing code
            // use to find it.
            if (line.Int(1) != static_cast<int>(poses_.size()))
                line.Fail("frames must be numbered 0, 1, 2... in order");
            if (line.Word(2) != "offset" || line.Word(5) != "width")
                line.Fail("expected: frame N offset DX DY width W");
            Pose pose;
            pose.offsetX = line.Int(3);
            pose.offsetY = line.Int(4);
            pose.width = line.Int(6);
            // Offsets are zero or negative. With offset -20 -60 and width 40 the anchor is at
            // column 20, inside 0 to 39; the row needs no upper limit because the height is
            // derived from the offset.
            if (pose.offsetX > 0 || pose.offsetY > 0 || -pose.offsetX >= pose.width)
                line.Fail("the anchor (-dx, -dy) must lie inside the picture");
            if (line.Size() > 7) {
                if (line.Word(7) != "from" || (line.Size() != 9 && line.Size() != 12))
                    line.Fail("expected: from M [shift X Y]");
                const int base = line.Int(8);
                // The frame being read is not in poses_ yet, so it cannot name itself.
                if (base < 0 || base >= static_cast<int>(poses_.size()))
                    line.Fail("'from' names a frame not yet defined");
                const Vec2 shift = line.Size() == 12 ? Vec2{line.Number(10), line.Number(11)} : Vec2{};
                // The joints are copied, so later lines can move or replace them without touching
                // the base frame. Offset and width are not inherited.
                for (const auto& [name, at] : poses_[static_cast<size_t>(base)].joints) pose.joints[name] = at + shift;
            }
            poses_.push_back(std::move(pose));
        } else if (poses_.empty()) {
            line.Fail("a joint before the first 'frame'");
        } else if (word == "shift") {
            // shift X Y joint joint ...: moves joints already placed
            line.ExpectAtLeast(4);
            const Vec2 by{line.Number(1), line.Number(2)};
            for (size_t i = 3; i < line.Size(); ++i) {
                // Works on copied joints as well as on those placed in this frame; a joint listed
                // twice moves twice.
                const auto found = poses_.back().joints.find(line.Word(i));
                if (found == poses_.back().joints.end()) line.Fail("no joint '" + line.Word(i) + "' to shift");
                found->second = found->second + by;
            }
        } else {
            // Any other first word is taken as a joint's name, and a repeated name replaces the
            // earlier place. 'frame' and 'shift' are caught above, so no joint can bear those
            // names.
            line.ExpectCount(3);
            poses_.back().joints[word] = Vec2{line.Number(1), line.Number(2)};
        }
    }
}

std::vector<Sprite> Character::RenderFrames() const {
    std::vector<Sprite> sprites;
    for (size_t frame = 0; frame < poses_.size(); ++frame) sprites.push_back(Render(static_cast<int>(frame)));
    return sprites;
}

void Character::FillShape(Mask& mask, const Shape& shape, const Pose& pose, double scale) const {
    auto joint = [&](const std::string& name) {
        const auto found = pose.joints.find(name);
        // Fail must not return here: the next statement would read a place from end().
        if (found == pose.joints.end()) shape.where.Fail("joint '" + name + "' has no place in this frame");
        return found->second;
    };
    const Vec2 a = joint(shape.from);
    const Vec2 b = joint(shape.to);
    std::vector<double> n = shape.numbers;
    // Only the shape's own numbers are scaled; the joints in `pose` must already be in the
    // picture's pixels.
    for (double& number : n) number *= scale;
    // A limb needs no bone direction, so it leaves before the test that refuses a bone of no
    // length.
    if (shape.kind == ShapeKind::Limb) {
        FillCapsule(mask, a, b, n[0], n[1]);
        return;
    }
    // Bone coordinates: u along the bone from `from` to `to`, v across it,
    // positive to the right of a bone that points up.
    const Vec2 bone = b - a;
    const double length = std::sqrt(Dot(bone, bone));
    if (length == 0) shape.where.Fail("the bone " + shape.from + "-" + shape.to + " has no length in this frame");
    const Vec2 along = bone * (1.0 / length);
    // For a bone from (10, 20) up to (10, 10), along is (0, -1) and across is (1, 0), so u 3, v 2
    // lands on (12, 17).
    const Vec2 across{-along.y, along.x};
    auto place = [&](double u, double v) { return a + along * u + across * v; };
    if (shape.kind == ShapeKind::Ellipse) {
        FillEllipse(mask, place(n[0], n[1]), along, n[2], n[3]);
    } else {
        std::vector<Vec2> corners;
        for (size_t i = 0; i + 1 < n.size(); i += 2) corners.push_back(place(n[i], n[i + 1]));
        FillPolygon(mask, corners);
    }
}

Sprite Character::Render(int frame) const {
    const Pose& pose = poses_[static_cast<size_t>(frame)];
    Sprite sprite;
    sprite.offsetX = pose.offsetX;
    sprite.offsetY = pose.offsetY;
    // One row more than the anchor's distance from the top, so the anchor row is the last: offset
    // -60 gives rows 0 to 60.
    sprite.picture = Paint(frame, pose, 1.0, pose.width, -pose.offsetY + 1);
    return sprite;
}

Canvas Character::RenderView(int frame, Vec2 topLeft, double side, int size) const {
    if (frame < 0 || static_cast<size_t>(frame) >= poses_.size())
        throw ArtError("there is no frame " + std::to_string(frame) + " to draw a view of");
    const double scale = size / side;
    Pose pose = poses_[static_cast<size_t>(frame)];
    // Changes a copy, leaving the stored pose alone. With the top left at (10, 20), side 30 and
    // size 120, the scale is 4 and a joint at (15, 25) moves to (20, 20).
    for (auto& [name, place] : pose.joints) place = (place - topLeft) * scale;
    return Paint(frame, pose, scale, size, size);
}

Canvas Character::Paint(int frame, const Pose& pose, double scale, int width, int height) const {
    Canvas canvas(width, height);
    Mask figure(width, height);
    // Outlines stay at least a pixel wide; shading keeps its share of a part.
    const auto scaled = [scale](int pixels) { return std::max(1, static_cast<int>(std::lround(pixels * scale))); };
    const int outline = scaled(1), shadeDepth = scaled(shadeDepth_), lightDepth = scaled(lightDepth_);
    const auto shaded = [&](Rgb base, int x, int y, const Mask& part) {
        // Shade falls where a step down and right leaves the part, light where a step up and left
        // does. In a part covering 10 to 19 both ways, with depth 2, (18, 15) looks at (20, 17)
        // and is shaded. Shade is tested first, so it wins where a part is thin enough for both.
        if (!part.Test(x + shadeDepth, y + shadeDepth)) return Mix(base, shade_, shadeAmount_);
        if (!part.Test(x - lightDepth, y - lightDepth)) return Mix(base, light_, lightAmount_);
        return base;
    };

    for (const Part& part : parts_) {
        if (!part.AppearsIn(frame)) continue;
        Mask body(width, height);
        std::vector<Mask> fills;
        for (const Shape& shape : part.shapes) {
            if (shape.detail) continue;
            fills.emplace_back(width, height);
            FillShape(fills.back(), shape, pose, scale);
            body.Add(fills.back());
        }
        // The outline is grown from all the part's shapes joined and painted before the fills,
        // which cover its inside. Shapes of one part therefore show no line where they meet.
        const Mask outlined = body.Grown(outline);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (outlined.Test(x, y)) canvas.Set(x, y, outline_);
        size_t fill = 0;
        for (const Shape& shape : part.shapes) {
            if (shape.detail) continue;
            // `fills` holds no masks for details, so this loop must skip the same shapes in the
            // same order as the one that filled it.
            const Mask& m = fills[fill++];
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (m.Test(x, y)) canvas.Set(x, y, shaded(shape.colour, x, y, body));
        }
        // Details come last, in flat colour. They are in neither `body` nor `figure`, so they get
        // no outline, and the final outline can paint over one that sticks out of the figure.
        for (const Shape& shape : part.shapes) {
            if (!shape.detail) continue;
            Mask m(width, height);
            FillShape(m, shape, pose, scale);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (m.Test(x, y)) canvas.Set(x, y, shape.colour);
        }
        figure.Add(outlined);
    }

    const Mask silhouette = figure.Grown(outline);
    // Paints just the ring outside `figure`, which already includes the parts' own outlines, so
    // the painted parts stay as they are and the outer edge ends up twice as wide as the lines
    // between parts.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (silhouette.Test(x, y) && !figure.Test(x, y)) canvas.Set(x, y, outline_);
    return canvas;
}

}  // namespace artgen
