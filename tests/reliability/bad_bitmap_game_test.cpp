// Each of the ten bitmaps missing, cut short or smaller than the art in turn,
// in the running program: the screens that exist and what the player sees,
// and in every case a normal close with exit status 0 and nothing left over.
#include "support/bmp_writer.h"
#include "reliability/game_run.h"
#include "support/png_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using reliability::GameRun;
using test_support::RgbImage;

enum class Damage { Missing, CutShort, TooSmall };

struct BadFileCase {
    std::string file;
    Damage damage;
};

std::string Name(const BadFileCase& c) {
    static const char* const kDamage[] = {"Missing", "CutShort", "TooSmall"};
    return c.file.substr(0, c.file.find('.')) + "_" + kDamage[static_cast<int>(c.damage)];
}

void PrintTo(const BadFileCase& c, std::ostream* out) { *out << Name(c); }

std::vector<BadFileCase> AllCases() {
    std::vector<BadFileCase> cases;
    for (const char* file : test_support::kGameBitmaps) {
        for (Damage damage : {Damage::Missing, Damage::CutShort, Damage::TooSmall}) cases.push_back({file, damage});
    }
    return cases;
}

void Spoil(const std::filesystem::path& path, Damage damage) {
    switch (damage) {
        case Damage::Missing:
            std::filesystem::remove(path);
            break;
        case Damage::CutShort:
            std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
            break;
        case Damage::TooSmall: {
            bmp_test::BmpFields tiny;
            tiny.width = 2;
            tiny.height = 2;
            tiny.pixels =
                bmp_test::PackRows(2, 2, 24, false, [](int x, int y) { return (x + y) % 2 ? 0xC08040u : 0u; });
            ASSERT_TRUE(bmp_test::WriteFile(path, bmp_test::WriteBmp(tiny)));
            break;
        }
    }
}

// The title screen, then Enter: play starts, if it can.
const std::string kScript =
    "100 capture start.png\n"
    "200 tap Return\n"
    "700 capture after-enter.png\n"
    "800 close\n";

RgbImage Read(const std::filesystem::path& path) {
    RgbImage image;
    std::string error;
    EXPECT_TRUE(test_support::ReadPng(path.string(), &image, &error)) << error;
    return image;
}

// No screen window: the frame's black background, with only the frame's own
// label in its top-left corner.
bool IsFrameWithoutScreen(const RgbImage& image) {
    if (image.width != 640 || image.height != 480) return false;
    int label = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool corner = x < 120 && y < 24;
            if (!corner && image.At(x, y) != 0) return false;
            label += corner && image.At(x, y) != 0 ? 1 : 0;
        }
    }
    return label > 0;
}

// The play screen: a white field inside a black outline (no character
// reaches the top strip).
bool IsPlayField(const RgbImage& image) {
    return image.width == 640 && image.height == 480 && image.At(0, 0) == 0 && image.At(639, 479) == 0 &&
           image.At(5, 5) == 0xFFFFFF && image.At(320, 12) == 0xFFFFFF && image.At(634, 5) == 0xFFFFFF;
}

// The title screen as an undamaged run shows it.
const RgbImage& IntactTitle() {
    static const RgbImage title = [] {
        GameRun run;
        const reliability::RunOutcome outcome = run.Run("100 capture start.png\n200 close\n");
        EXPECT_EQ(outcome.exitStatus, 0);
        return Read(run.File("start.png"));
    }();
    return title;
}

class BadBitmapInGameTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadBitmapInGameTest, ShowsTheDocumentedScreenAndClosesNormally) {
    const BadFileCase& c = GetParam();
    const bool titlePicture = c.file == "Title.bmp" || c.file == "StartupMenu.bmp";
    const bool unreadable = c.damage != Damage::TooSmall;
    GameRun run;
    Spoil(run.File(c.file), c.damage);
    const reliability::RunOutcome outcome = run.Run(kScript);

    EXPECT_EQ(outcome.exitStatus, 0) << outcome.errorOutput;
    EXPECT_TRUE(outcome.live.AllZero()) << outcome.errorOutput;
    if (unreadable) {
        // The reader names the file it refused.
        EXPECT_NE(outcome.errorOutput.find("LoadImageA: "), std::string::npos) << outcome.errorOutput;
        EXPECT_NE(outcome.errorOutput.find("\"" + c.file + "\""), std::string::npos) << outcome.errorOutput;
    }

    const RgbImage start = Read(run.File("start.png"));
    const RgbImage afterEnter = Read(run.File("after-enter.png"));
    if (titlePicture && unreadable) {
        // No title screen: the frame stays open and black, and Enter reaches nobody.
        EXPECT_EQ(reliability::WindowsAtFirstClose(outcome.trace), std::vector<std::string>{"GameAppWin"});
        EXPECT_TRUE(IsFrameWithoutScreen(start));
        EXPECT_TRUE(IsFrameWithoutScreen(afterEnter));
        return;
    }
    if (!titlePicture) {
        EXPECT_EQ(test_support::CountDifferingPixels(start, IntactTitle()), 0);
    }
    if (unreadable) {
        // The sprite table cannot be filled: Enter takes the title away and
        // brings no play screen.
        EXPECT_EQ(reliability::WindowsAtFirstClose(outcome.trace), std::vector<std::string>{"GameAppWin"});
        EXPECT_TRUE(IsFrameWithoutScreen(afterEnter));
    } else {
        // A picture smaller than the art is drawn as far as it goes.
        EXPECT_EQ(reliability::WindowsAtFirstClose(outcome.trace), (std::vector<std::string>{"GameAppWin", "GameWin"}));
        EXPECT_TRUE(IsPlayField(afterEnter));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BadBitmapInGameTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<BadFileCase>& param) { return Name(param.param); });

}  // namespace
