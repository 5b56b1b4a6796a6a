// The whole program run headless from scripts: exit statuses, and the title,
// high-score and play screens as captured on the virtual screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/run_program.h"
#include "support/build_paths.h"

namespace {

using e2e::Image;
using e2e::kBlack;
using e2e::kWhite;
using e2e::ScriptedRun;

const std::filesystem::path kRunDir = build_paths::kRunDir;

TEST(ProgramExit, ScriptThatOnlyClosesExitsZero) {
    ScriptedRun run;
    EXPECT_EQ(run.Run("100 close\n").exitStatus, 0);
}

TEST(ProgramExit, ThirdClassFailingToRegisterExitsMinusOne) {
    ScriptedRun run;
    const e2e::RunResult result = run.Run("100 close\n", {{"CORVANEL_FAIL", "RegisterClassExA:3"}});
    EXPECT_EQ(result.exitStatus, 255);
}

TEST(ProgramExit, MalformedScriptLineStopsWithItsLineNumber) {
    ScriptedRun run;
    const e2e::RunResult result = run.Run("# a comment\n100 tap Down\n200 wiggle Up\n300 close\n");
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.errorOutput.find(run.ScriptPath().string() + ":3"), std::string::npos) << result.errorOutput;
}

// The title screen as the art says it must look with `selected` highlighted:
// the title picture, and over it each item's view with black left out.
Image ExpectedTitle(int selected) {
    Image title = e2e::ReadBmp(kRunDir / "Title.bmp");
    const Image menu = e2e::ReadBmp(kRunDir / "StartupMenu.bmp");
    if (title.Empty() || menu.Empty()) return Image{};
    for (int item = 0; item < 3; ++item) {
        const int viewLeft = item == selected ? 100 : 0;
        const int viewTop = 40 * item;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 100; ++x) {
                const uint32_t pixel = menu.At(viewLeft + x, viewTop + y);
                if (pixel != kBlack)
                    title.pixels[static_cast<size_t>(240 + 60 * item + y) * title.width + 270 + x] = pixel;
            }
        }
    }
    return title;
}

int DifferingPixels(const Image& actual, const Image& expected, int left, int top, int width, int height) {
    int differing = 0;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) differing += actual.At(x, y) != expected.At(x, y) ? 1 : 0;
    return differing;
}

// Which item of the captured title screen is highlighted; -1 unless the
// whole capture is exactly one of the three expected looks.
int HighlightedItem(const Image& capture) {
    static const Image looks[3] = {ExpectedTitle(0), ExpectedTitle(1), ExpectedTitle(2)};
    if (capture.width != 640 || capture.height != 480) return -1;
    for (int item = 0; item < 3; ++item) {
        if (!looks[item].Empty() && DifferingPixels(capture, looks[item], 0, 0, 640, 480) == 0) return item;
    }
    return -1;
}

TEST(TitleScreen, ArrowsMoveTheHighlightWithWrapAround) {
    // The menu's normal and highlighted looks really differ, or nothing below
    // could tell the items apart.
    for (int item = 0; item < 3; ++item) {
        EXPECT_GT(DifferingPixels(ExpectedTitle(item), ExpectedTitle((item + 1) % 3), 270, 240 + 60 * item, 100, 30),
                  0);
    }
    ScriptedRun run;
    const e2e::RunResult result = run.Run(
        "100 capture start.png\n"
        "200 tap Down\n300 capture down1.png\n"
        "400 tap Down\n500 capture down2.png\n"
        "600 tap Down\n700 capture down3.png\n"
        "800 tap Up\n900 capture up.png\n"
        "1000 tap Right\n1100 capture right.png\n"
        "1200 tap Left\n1300 capture left.png\n"
        "1400 close\n");
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    const std::pair<const char*, int> expected[] = {{"start.png", 0}, {"down1.png", 1}, {"down2.png", 2},
                                                    {"down3.png", 0}, {"up.png", 2},    {"right.png", 0},
                                                    {"left.png", 2}};
    for (const auto& [file, item] : expected) EXPECT_EQ(HighlightedItem(run.Capture(file)), item) << file;
}

// Pixels of the light lettering on the soil between the grass (down to y =
// 420) and the bottom: nothing else there is that light.
int LightPixelsOnTheSoil(const Image& picture) {
    int light = 0;
    for (int y = 420; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint32_t pixel = picture.At(x, y);
            light += (pixel >> 16) > 230 && ((pixel >> 8) & 0xFF) > 210 && (pixel & 0xFF) > 170 ? 1 : 0;
        }
    return light;
}

// A newcomer reads the keys on the title itself: the art carries a line of
// them along the soil, and the screen shows it untouched by the menu.
TEST(TitleScreen, ShowsTheKeysAlongTheSoil) {
    const Image art = e2e::ReadBmp(kRunDir / "Title.bmp");
    ASSERT_EQ(art.width, 640);
    // A line of 16-pixel lettering, not a stray light pixel.
    EXPECT_GT(LightPixelsOnTheSoil(art), 1000) << "no keys lettered on the soil of Title.bmp";

    ScriptedRun run;
    const e2e::RunResult result = run.Run("100 capture title.png\n200 close\n");
    ASSERT_EQ(result.exitStatus, 0) << result.errorOutput;
    const Image shown = run.Capture("title.png");
    ASSERT_EQ(shown.width, 640);
    EXPECT_EQ(DifferingPixels(shown, art, 0, 420, 640, 60), 0) << "the soil and its keys as the art has them";
}

// The high-score screen: "HighScore" as black text on white cells in the
// top-left corner, everything else black.
TEST(HighScoreScreen, ShowsItsTextAndEscapeReturnsToAFreshTitle) {
    ScriptedRun run;
    const e2e::RunResult result = run.Run(
        "100 tap Down\n200 tap Return\n300 capture scores.png\n"
        "400 tap Up\n500 capture scores-up.png\n"
        "600 tap Escape\n700 capture back.png\n800 close\n");
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    const Image scores = run.Capture("scores.png");
    ASSERT_EQ(scores.width, 640);
    int right = -1, bottom = -1, white = 0, other = 0;
    for (int y = 0; y < scores.height; ++y) {
        for (int x = 0; x < scores.width; ++x) {
            const uint32_t pixel = scores.At(x, y);
            if (pixel == kBlack) continue;
            right = x > right ? x : right;
            bottom = y > bottom ? y : bottom;
            white += pixel == kWhite ? 1 : 0;
            other += pixel != kWhite ? 1 : 0;
        }
    }
    EXPECT_EQ(scores.At(0, 0), kWhite);  // the text's cell starts in the corner
    EXPECT_GT(right, 40);                // nine characters wide...
    EXPECT_LT(right, 160);
    EXPECT_GT(bottom, 8);  // ...one line high
    EXPECT_LT(bottom, 30);
    EXPECT_GT(white, 0);
    EXPECT_EQ(other, 0);
    // Black text inside the white cells.
    int blackInside = 0;
    for (int y = 0; y <= bottom; ++y)
        for (int x = 0; x <= right; ++x) blackInside += scores.At(x, y) == kBlack ? 1 : 0;
    EXPECT_GT(blackInside, 20);

    const Image scoresUp = run.Capture("scores-up.png");
    EXPECT_EQ(scoresUp.pixels, scores.pixels);  // arrows do nothing here
    EXPECT_EQ(HighlightedItem(run.Capture("back.png")), 0);
}

// Start positions of a run's first play: the generator restarts with every
// process, x drawn before y.
std::vector<std::pair<int, int>> FirstPlayPositions() {
    uint32_t state = 1;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
    std::vector<std::pair<int, int>> positions;
    for (int i = 0; i < 20; ++i) {
        const int x = next() % 600;
        const int y = next() % 200 + 200;
        positions.emplace_back(x, y);
    }
    return positions;
}

// The art puts an opaque, non-white pixel right above every frame's anchor,
// so a character drawn at (x, y) shows a non-white pixel at (x, y - 1).
TEST(PlayScreen, CharactersStartInPlaceJumpTogetherAndEscapeLeaves) {
    const std::vector<std::pair<int, int>> start = FirstPlayPositions();
    ASSERT_EQ(start.front(), std::make_pair(41, 267));
    ScriptedRun run;
    // Return at 1000 starts the 32 ms timer; Up held from 2000 takes off on the
    // tick at 2024, and eight ticks later, at 2280, everyone is 144 higher.
    const e2e::RunResult result = run.Run(
        "1000 tap Return\n1010 capture play.png\n"
        "2000 down Up\n2300 capture jump.png\n2400 up Up\n"
        "4000 tap Escape\n4100 capture back.png\n4200 close\n");
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;

    const Image play = run.Capture("play.png");
    ASSERT_EQ(play.width, 640);
    EXPECT_EQ(play.At(0, 0), kBlack);  // the field's outline
    EXPECT_EQ(play.At(639, 479), kBlack);
    EXPECT_EQ(play.At(320, 20), kWhite);  // the field, above everyone's heads
    for (const auto& [x, y] : start) EXPECT_NE(play.At(x, y - 1), kWhite) << "character at " << x << "," << y;

    const Image jump = run.Capture("jump.png");
    ASSERT_EQ(jump.width, 640);
    int vacated = 0;
    for (const auto& [x, y] : start) {
        EXPECT_NE(jump.At(x, y - 145), kWhite) << "character from " << x << "," << y;
        vacated += jump.At(x, y - 1) == kWhite ? 1 : 0;
    }
    EXPECT_GE(vacated, 10);  // most starting spots are bare field now

    EXPECT_EQ(HighlightedItem(run.Capture("back.png")), 0);
}

// On an 8-bit desktop the game's palette decides the colours on screen.
TEST(PlayScreen, EightBitDesktopShowsTheFieldInThePalettesWhite) {
    std::vector<uint32_t> palette;
    for (int i = 0; i < 256; ++i) {
        auto channel = [i](int shift) {
            const int sum = 64 * (((i >> shift) & 3) + ((i >> 6) & 3));
            return static_cast<uint32_t>(sum > 255 ? 255 : sum);
        };
        palette.push_back(channel(4) << 16 | channel(2) << 8 | channel(0));
    }
    ScriptedRun run;
    const e2e::RunResult result =
        run.Run("100 tap Return\n110 capture play.png\n200 close\n", {{"CORVANEL_SCREEN", "800x600x8"}});
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    const Image play = run.Capture("play.png");
    ASSERT_EQ(play.width, 640);
    EXPECT_EQ(play.At(320, 20), kWhite);  // entry 255, saturated
    EXPECT_EQ(play.At(0, 0), kBlack);
    for (const auto& [x, y] : FirstPlayPositions()) EXPECT_NE(play.At(x, y - 1), kWhite);
    int outsidePalette = 0;
    for (uint32_t pixel : play.pixels) {
        bool found = false;
        for (uint32_t entry : palette) found = found || entry == pixel;
        outsidePalette += found ? 0 : 1;
    }
    EXPECT_EQ(outsidePalette, 0);
}

// The title picture is drawn opaque over whatever the back buffer held: after
// play, the title looks as it did at start, on every desktop depth (on 16
// colours its darkest blue comes out black, the sprites' transparent colour).
TEST(TitleScreen, LooksTheSameAfterPlayOnEveryDesktopDepth) {
    for (const char* screen : {"800x600x32", "800x600x8", "800x600x4"}) {
        ScriptedRun run;
        const e2e::RunResult result =
            run.Run("100 capture start.png\n200 tap Return\n500 tap Escape\n600 capture back.png\n700 close\n",
                    {{"CORVANEL_SCREEN", screen}});
        EXPECT_EQ(result.exitStatus, 0) << screen << ": " << result.errorOutput;
        const Image start = run.Capture("start.png");
        const Image back = run.Capture("back.png");
        ASSERT_EQ(start.width, 640) << screen;
        EXPECT_EQ(back.pixels, start.pixels) << screen;
    }
}

TEST(TitleScreen, ExitItemEndsTheProgramAtOnce) {
    ScriptedRun run;
    const e2e::RunResult result = run.Run("100 tap Up\n200 tap Return\n5000 capture late.png\n");
    EXPECT_EQ(result.exitStatus, 0) << result.errorOutput;
    EXPECT_FALSE(run.Exists("late.png"));  // gone long before the script's end
}

}  // namespace
