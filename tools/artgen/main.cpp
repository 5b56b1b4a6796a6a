// corvanel_artgen: makes the game's pictures and its icon from the readable
// sources in assets/, checking what the game relies on before writing.
//
//   corvanel_artgen pictures --assets DIR --font FILE --out DIR [--preview DIR]
//   corvanel_artgen icon --palette FILE --map FILE --ico FILE --png FILE
//                        --source FILE --id NAME [--preview DIR]
//   corvanel_artgen icon-sizes --assets DIR --out DIR
#include "art_checks.h"
#include "bmp_file.h"
#include "character.h"
#include "icon_files.h"
#include "lettering.h"
#include "picture_script.h"
#include "pixel_map.h"
#include "png_file.h"
#include "preview.h"
#include "source_file.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace artgen {
namespace {

// Runs one of three jobs chosen by the first argument: the game's pictures, its icon in several
// file forms, or larger icons redrawn from the character. The remaining arguments become name and
// value pairs, which each job reads as it needs them. The jobs share a pattern of loading the
// palette first, since the later sources name their colours through it, then drawing in memory and
// writing files. Problems are thrown from wherever they are found and end up in main, which prints
// the message and returns 1.
constexpr size_t kSpriteFrames = 8;

// "p3.bmp": the file of a sprite frame. Appended piece by piece: GCC 12 at -O2
// warns falsely (-Wrestrict) on a literal joined before a temporary string.
std::string FrameFile(size_t frame, const char* extension) {
    std::string name = "p";
    name += std::to_string(frame);
    name += extension;
    return name;
}

class Options {
public:
    // Pairs start at index 2, after the program name and the command. A repeated option keeps its
    // last value.
    Options(int argc, char** argv) {
        for (int i = 2; i < argc; i += 2) {
            const std::string key = argv[i];
            // rfind with position 0 tests for the prefix only. An option at the very end without a
            // value fails here too, so argv[i + 1] exists below.
            if (key.rfind("--", 0) != 0 || i + 1 >= argc)
                throw ArtError("expected --option value pairs, found '" + key + "'");
            values_[key.substr(2)] = argv[i + 1];
        }
    }
    // An absent option is an error here, so optional ones are asked about with Has first.
    std::string Get(const std::string& key) const {
        const auto found = values_.find(key);
        if (found == values_.end()) throw ArtError("missing --" + key);
        return found->second;
    }
    bool Has(const std::string& key) const { return values_.contains(key); }

private:
    std::map<std::string, std::string> values_;
};

void WritePicturePreviews(const fs::path& preview, const std::vector<Sprite>& sprites, const Canvas& menu,
                          const Canvas& title) {
    fs::create_directories(preview);
    for (size_t i = 0; i < sprites.size(); ++i) WritePreview(preview / FrameFile(i, ".png"), sprites[i].picture, 3);
    WriteSpriteSheetPreview(preview / "sprites.png", sprites, 2);
    WritePreview(preview / "StartupMenu.png", menu, 4);
    WritePreview(preview / "Title.png", title, 1);

    // The title screen as the game composes it, the first item highlighted.
    Canvas screen = title;
    // Items are 100 x 30 and stand 40 rows apart in the menu picture, with the highlighted form
    // 100 columns to the right. Item 0 is therefore read from (100, 0), while item 2 is read from
    // (0, 80) and lands at (270, 360).
    for (int item = 0; item < 3; ++item)
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 100; ++x) {
                const int sx = x + (item == 0 ? 100 : 0), sy = y + 40 * item;
                // Skipping clear pixels lets the title show through around the letters.
                if (menu.Opaque(sx, sy)) screen.Set(270 + x, 240 + 60 * item + y, menu.At(sx, sy));
            }
    WritePreview(preview / "TitleScreen.png", screen, 1);
}

void MakePictures(const Options& options) {
    const fs::path assets = options.Get("assets");
    const fs::path out = options.Get("out");
    const NamedColours colours = NamedColours::Load(assets / "palette.txt");
    const Font font(options.Get("font"));

    const Character character =
        Character::Load(assets / "character" / "rig.txt", assets / "character" / "poses.txt", colours);
    // The frames are rendered before the scripts run, because a script may place one of them in
    // its picture.
    const std::vector<Sprite> sprites = character.RenderFrames();
    const Canvas menu = DrawPicture(assets / "menu.txt", colours, font, sprites);
    const Canvas title = DrawPicture(assets / "title.txt", colours, font, sprites);
    // Previews come first, so that a picture failing its checks can be looked at.
    if (options.Has("preview")) WritePicturePreviews(options.Get("preview"), sprites, menu, title);

    // Every check comes before the first write to the output folder, so a picture that fails
    // leaves the earlier set there unchanged.
    if (sprites.size() != kSpriteFrames)
        throw ArtError("the poses give " + std::to_string(sprites.size()) + " frames; the game needs 8");
    for (size_t i = 0; i < sprites.size(); ++i) CheckSprite(sprites[i], FrameFile(i, ".bmp"));
    CheckMenu(menu, "StartupMenu.bmp");
    CheckTitle(title, "Title.bmp");

    fs::create_directories(out);
    for (size_t i = 0; i < sprites.size(); ++i) WriteBmp(out / FrameFile(i, ".bmp"), sprites[i].picture);
    WriteBmp(out / "StartupMenu.bmp", menu);
    WriteBmp(out / "Title.bmp", title);
}

void MakeIcon(const Options& options) {
    const NamedColours colours = NamedColours::Load(options.Get("palette"));
    const Canvas icon = LoadPixelMap(options.Get("map"), colours);
    // The .ico has the strictest limits, 32 x 32 and 16 colours, so writing it first means a
    // picture it rejects leaves the other two files alone.
    WriteIco(options.Get("ico"), icon);
    WritePng(options.Get("png"), icon);
    WriteIconTableSource(options.Get("source"), icon, options.Get("id"));
    if (options.Has("preview")) {
        fs::create_directories(options.Get("preview"));
        WritePreview(fs::path(options.Get("preview")) / "icon.png", icon, 8);
    }
}

// The larger desktop icons, as assets/icon-sizes.txt lays them out:
// corvanel-N.png for each size N.
void MakeIconSizes(const Options& options) {
    const fs::path assets = options.Get("assets");
    const fs::path out = options.Get("out");
    const NamedColours colours = NamedColours::Load(assets / "palette.txt");
    const Character character =
        Character::Load(assets / "character" / "rig.txt", assets / "character" / "poses.txt", colours);

    // -1 and 0 stand for "not given yet" and are tested after the file is read.
    int frame = -1;
    Vec2 topLeft;
    double side = 0;
    std::vector<int> sizes;
    SourceFile file(assets / "icon-sizes.txt");
    SourceLine line;
    // The commands may come in any order. A second frame or view replaces the first, while further
    // sizes lines add to the list.
    while (file.Next(line)) {
        const std::string& word = line.Word(0);
        if (word == "frame") {
            line.ExpectCount(2);
            frame = line.Int(1);
        } else if (word == "view") {
            line.ExpectCount(4);
            topLeft = {line.Number(1), line.Number(2)};
            side = line.Number(3);
            if (side <= 0) line.Fail("the view's side must be above 0");
        } else if (word == "sizes") {
            line.ExpectAtLeast(2);
            for (size_t i = 1; i < line.Size(); ++i) {
                sizes.push_back(line.Int(i));
                // Checked while the line is at hand, so the error can point to it; the value
                // already pushed does not matter, as Fail ends the run.
                if (sizes.back() < 1 || sizes.back() > 1024) line.Fail("a size must be 1 to 1024 pixels");
            }
        } else {
            line.Fail("unknown command '" + word + "'");
        }
    }
    // This also catches a negative frame number given in the file.
    if (frame < 0 || side <= 0 || sizes.empty())
        throw ArtError((assets / "icon-sizes.txt").string() + ": needs a frame, a view and sizes");

    fs::create_directories(out);
    for (const int size : sizes) {
        // Each size is a fresh drawing of the same square: a side of 32 at size 256 draws every
        // unit 8 pixels wide.
        const Canvas icon = character.RenderView(frame, topLeft, side, size);
        WritePng(out / ("corvanel-" + std::to_string(size) + ".png"), icon);
    }
}

}  // namespace
}  // namespace artgen

int main(int argc, char** argv) {
    try {
        // Without arguments the command is empty and there are no options to read, so the run ends
        // in the usage message.
        const std::string command = argc > 1 ? argv[1] : "";
        // Options are parsed before the command is looked at, so a malformed pair is reported
        // first even when the command is unknown.
        const artgen::Options options(argc, argv);
        if (command == "pictures")
            artgen::MakePictures(options);
        else if (command == "icon")
            artgen::MakeIcon(options);
        else if (command == "icon-sizes")
            artgen::MakeIconSizes(options);
        else
            throw artgen::ArtError("usage: corvanel_artgen pictures|icon|icon-sizes --option value...");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "corvanel_artgen: %s\n", error.what());
        return 1;
    }
}
