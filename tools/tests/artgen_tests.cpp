// The art generator's own faults that the build's checks would not reveal:
// a wrong display palette or sprite check passes bad art silently, and a
// wrong file layout gives pictures the game cannot load as intended.
#include "art_checks.h"
#include "bmp_file.h"
#include "canvas.h"
#include "character.h"
#include "colour.h"
#include "icon_files.h"
#include "pixel_map.h"
#include "source_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace artgen {
namespace {

namespace fs = std::filesystem;

class ArtgenFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("artgen_tests_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }
    std::vector<uint8_t> Read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
    }

    fs::path dir_;
};

TEST(DisplayPalette, ReadsLevelsFromTheDocumentedBitFields) {
    EXPECT_EQ(NearestDisplayEntry({0, 0, 192}), 3);        // blue: bits 0-1
    EXPECT_EQ(NearestDisplayEntry({0, 192, 0}), 12);       // green: bits 2-3
    EXPECT_EQ(NearestDisplayEntry({192, 0, 0}), 48);       // red: bits 4-5
    EXPECT_EQ(NearestDisplayEntry({255, 255, 255}), 127);  // intensity 1 with every level 3 clamps to 255
    EXPECT_EQ(NearestDisplayEntry({64, 64, 64}), 21);      // equal to entries 21 and 64: the lower wins
}

TEST(DisplayPalette, RejectsOnlyColoursAnEightBitScreenShowsAsTheKey) {
    struct Case {
        Rgb colour;
        bool safe;
    };
    for (const Case& c : {Case{{40, 40, 40}, true}, Case{{20, 20, 20}, false}, Case{{0, 0, 0}, false},
                          Case{{30, 0, 0}, false}, Case{{48, 38, 66}, true}}) {
        Canvas picture(1, 1);
        picture.Set(0, 0, c.colour);
        if (c.safe)
            EXPECT_NO_THROW(CheckKeySafe(picture, "test")) << int{c.colour.r};
        else
            EXPECT_THROW(CheckKeySafe(picture, "test"), ArtError) << int{c.colour.r};
    }
}

TEST(Canvas, SoftEdgesOverClearPixelsNeverFadeTowardsBlack) {
    Canvas canvas(2, 1);
    canvas.Blend(0, 0, Rgb{200, 100, 50}, 0.49);
    canvas.Blend(1, 0, Rgb{200, 100, 50}, 0.5);
    EXPECT_FALSE(canvas.Opaque(0, 0));
    ASSERT_TRUE(canvas.Opaque(1, 0));
    EXPECT_EQ(canvas.At(1, 0), (Rgb{200, 100, 50}));
}

TEST(SpriteCheck, DemandsTheCharacterJustAboveTheAnchorAndNothingBelow) {
    auto sprite = [](bool standing, bool belowFeet, Rgb feet) {
        Sprite s{Canvas(5, 4), -2, -3};  // anchor (2, 3), the bottom row
        if (standing) s.picture.Set(2, 2, feet);
        if (belowFeet) s.picture.Set(0, 3, feet);
        return s;
    };
    const Rgb boot{142, 86, 52};
    EXPECT_NO_THROW(CheckSprite(sprite(true, false, boot), "p"));
    EXPECT_THROW(CheckSprite(sprite(false, false, boot), "p"), ArtError);
    EXPECT_THROW(CheckSprite(sprite(true, true, boot), "p"), ArtError);
    EXPECT_THROW(CheckSprite(sprite(true, false, Rgb{255, 255, 255}), "p"), ArtError);
}

TEST_F(ArtgenFiles, BmpIsBottomUpBgrWithPaddedRowsAndClearAsBlack) {
    Canvas canvas(3, 2);
    canvas.Set(0, 0, Rgb{1, 2, 3});     // top left
    canvas.Set(2, 1, Rgb{10, 20, 30});  // bottom right; (0, 1) stays clear
    WriteBmp(dir_ / "t.bmp", canvas);
    const std::vector<uint8_t> b = Read("t.bmp");
    ASSERT_EQ(b.size(), 54u + 2 * 12);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), b.size());
    EXPECT_EQ(U32(b, 10), 54u);
    EXPECT_EQ(U32(b, 18), 3u);
    EXPECT_EQ(U32(b, 22), 2u);  // positive height: bottom-up
    EXPECT_EQ(b[28], 24);
    EXPECT_EQ(U32(b, 30), 0u);  // BI_RGB
    const std::vector<uint8_t> bottomRow(b.begin() + 54, b.begin() + 66);
    const std::vector<uint8_t> topRow(b.begin() + 66, b.end());
    EXPECT_EQ(bottomRow, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 30, 20, 10, 0, 0, 0}));
    EXPECT_EQ(topRow, (std::vector<uint8_t>{3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ArtgenFiles, IconMasksClearPixelsOverBlackAndKeepsSixteenColours) {
    Canvas icon(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 1; x < 32; ++x) icon.Set(x, y, Rgb{static_cast<uint8_t>(x < 16 ? 200 : 100), 50, 50});
    WriteIco(dir_ / "t.ico", icon);
    const std::vector<uint8_t> b = Read("t.ico");
    ASSERT_EQ(b.size(), 22u + 40 + 64 + 512 + 128);
    EXPECT_EQ(b[2], 1);              // an icon
    EXPECT_EQ(b[6], 32);             // 32 x 32
    EXPECT_EQ(b[8], 16);             // 16 colours
    EXPECT_EQ(b[12], 4);             // 4 bits per pixel
    EXPECT_EQ(U32(b, 22 + 8), 64u);  // colour and mask rows
    const size_t palette = 22 + 40, colours = palette + 64, mask = colours + 512;
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + palette, b.begin() + palette + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Column 0 is clear: colour 0 and a set mask bit; the rest opaque.
    EXPECT_EQ(b[colours] >> 4, 0);
    EXPECT_NE(b[colours] & 0x0F, 0);
    EXPECT_EQ(b[mask], 0x80);
    EXPECT_EQ(b[mask + 1], 0x00);

    for (int x = 1; x < 17; ++x) icon.Set(x, 0, Rgb{static_cast<uint8_t>(x), 200, 200});
    EXPECT_THROW(WriteIco(dir_ / "t.ico", icon), ArtError);
}

// The larger desktop icons are drawn at their size: a round head of radius 8
// in a 32-wide view must come out a quarter of the view wide at any size,
// with an outline that thickens with it, not a fixed-size picture enlarged.
TEST_F(ArtgenFiles, ViewIsLaidOutAfreshAtEachSize) {
    Write("palette.txt", "line 60 60 60\nshade 20 20 90\nlight 250 250 250\nface 200 100 100\n");
    Write("rig.txt",
          "colours line shade light\nshading 3 0.3 2 0.3\npart head\n"
          "  ellipse neck crown 0 0 8 8 face\n");
    Write("poses.txt", "frame 0 offset -16 -32 width 32\n  neck 16 16\n  crown 16 0\n");
    const Character character =
        Character::Load(dir_ / "rig.txt", dir_ / "poses.txt", NamedColours::Load(dir_ / "palette.txt"));
    const Rgb line{60, 60, 60};
    for (const int size : {16, 64, 256}) {
        SCOPED_TRACE(size);
        const Canvas view = character.RenderView(0, Vec2{0, 0}, 32, size);
        ASSERT_EQ(view.Width(), size);
        ASSERT_EQ(view.Height(), size);
        int faceWidth = 0, rimWidth = 0;
        for (int x = 0; x < size; ++x) {
            const bool opaque = view.Opaque(x, size / 2);
            faceWidth += opaque && !(view.At(x, size / 2) == line);
            rimWidth += opaque && view.At(x, size / 2) == line && x < size / 2;
        }
        EXPECT_NEAR(faceWidth, size / 2.0, size / 16.0 + 1.5);
        const double scale = size / 32.0;
        // The part's outline and the figure's, each about one pixel of the view.
        EXPECT_NEAR(rimWidth, 2 * std::max(1.0, std::round(scale)), 1.0);
    }
    EXPECT_THROW(character.RenderView(1, Vec2{0, 0}, 32, 16), ArtError);
}

TEST_F(ArtgenFiles, PixelMapFaultsNameTheirLine) {
    const fs::path palette = Write("palette.txt", "red 200 0 0\n");
    const NamedColours colours = NamedColours::Load(palette);
    struct Case {
        std::string rows;
        std::string where;
    };
    for (const Case& c : {Case{"r.\n..\n", ""}, Case{"r.\n...\n", "map.txt:6:"}, Case{"r.\nx.\n", "map.txt:6:"},
                          Case{"r.\n", "map.txt:4:"}}) {
        const fs::path map = Write("map.txt", "size 2 2\ncolour r red\ncolour . clear\npixels\n" + c.rows);
        if (c.where.empty()) {
            const Canvas canvas = LoadPixelMap(map, colours);
            EXPECT_TRUE(canvas.Opaque(0, 0));
            EXPECT_FALSE(canvas.Opaque(1, 1));
            continue;
        }
        try {
            LoadPixelMap(map, colours);
            ADD_FAILURE() << "accepted: " << c.rows;
        } catch (const ArtError& error) {
            EXPECT_NE(std::string(error.what()).find(c.where), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace artgen
