// The real-window build under kwin, KDE's compositor, on its virtual backend
// as an ordinary user, each test with a kwin of its own. Its pixels are read
// back through kwin's ScreenShot2 D-Bus interface, keys typed through its
// fake-input protocol (kwin has no virtual-keyboard protocol for wtype), and
// the window closed as its close button would, by a KWin script. The window
// must show exactly the headless build's pictures at the output's scale (1
// and 2), switch to full screen and back, save F12 pictures, end with status
// 0 when closed, and end with one line and status 1 when kwin goes.
#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/compositor_game.h"
#include "xvfb/headless_pictures.h"
#include "xvfb/kwin_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace {

using test_support::RgbImage;
using xvfb::Load;
using xvfb::ReadFile;

// The fewest pixels by which `shown` differs from `expected` wherever a
// picture that holds `expected`'s first telling run of pixels (16 in a row,
// not all one colour) lies in it; -1 when none does. kwin's desktop, with no
// wallpaper, is as black as the pictures' borders: a run of black would
// match everywhere.
long BestMatch(const RgbImage& shown, const RgbImage& expected) {
    constexpr int kRun = 16;
    int runX = 0, runY = 0;
    const auto telling = [&](int x, int y) {
        for (int i = 1; i < kRun; ++i) {
            if (expected.At(x + i, y) != expected.At(x, y)) return true;
        }
        return false;
    };
    bool found = false;
    for (int y = 0; y < expected.height && !found; ++y) {
        for (int x = 0; x + kRun <= expected.width && !found; ++x) {
            if (telling(x, y)) found = true, runX = x, runY = y;
        }
    }
    long best = -1;
    for (int y = 0; y + expected.height <= shown.height; ++y) {
        for (int x = 0; x + expected.width <= shown.width; ++x) {
            bool holds = true;
            for (int i = 0; i < kRun && holds; ++i)
                holds = shown.At(x + runX + i, y + runY) == expected.At(runX + i, runY);
            if (!holds) continue;
            long differing = 0;
            for (int row = 0; row < expected.height && (best < 0 || differing < best); ++row) {
                for (int column = 0; column < expected.width; ++column) {
                    differing += shown.At(x + column, y + row) != expected.At(column, row);
                }
            }
            if (best < 0 || differing < best) best = differing;
            if (best == 0) return 0;
        }
    }
    return best;
}

// Where a picture is looked for on the output.
enum class Where {
    Anywhere,    // wherever kwin placed the window
    WholeOutput  // the output itself, as full screen covers it
};

class KwinWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(xvfb::ShotsFolder());
        xvfb::CaptureReferences();
    }

    void StartKwin(int width, int height, int scale) {
        kwin_ = std::make_unique<xvfb::KwinSession>();
        std::string error;
        ASSERT_TRUE(kwin_->Start(width, height, scale, &error)) << error;
    }

    void StartGame(std::map<std::string, std::string> more = {}) {
        std::map<std::string, std::string> environment = kwin_->Environment();
        for (const auto& [name, value] : more) environment[name] = value;
        std::string error;
        ASSERT_TRUE(xvfb::StartGameIn(*kwin_, environment, Stderr(), &game_, &error)) << error;
    }

    std::string Stderr() const { return kwin_->Home() + "/game-stderr.txt"; }

    // Looks until the output shows `expected`; the pixels that still differ
    // where it came nearest (-1: nowhere). Generous: each look is a D-Bus
    // call and a Python process, slow on a loaded machine.
    long WaitForPicture(const RgbImage& expected, const std::string& shot, Where where = Where::Anywhere,
                        int timeoutMs = 30000) {
        return xvfb::WaitUntilShown([&](RgbImage* seen) { return kwin_->Capture(seen); },
                                    [&](const RgbImage& seen) {
                                        return where == Where::WholeOutput
                                                   ? test_support::CountDifferingPixels(seen, expected)
                                                   : BestMatch(seen, expected);
                                    },
                                    xvfb::ShotsFolder() + "/kwin-" + shot, timeoutMs);
    }

    // The game has ended, with status 0, after kwin closed its window.
    void CloseFromTheCompositor() {
        ASSERT_TRUE(kwin_->CloseActiveWindow()) << ReadFile(kwin_->Home() + "/tool.log");
        EXPECT_EQ(game_.Wait(30000), 0) << ReadFile(Stderr());
    }

    std::unique_ptr<xvfb::KwinSession> kwin_;
    test_support::ChildProcess game_;
};

// At a whole output scale the window's buffer has the output's own pixels:
// left to itself the window takes the largest whole block at which it fits
// the output, CORVANEL_SCALE=1 twice the output's pixels at scale 2. Typed
// keys move the highlight and start play; closed by kwin, the game ends
// with status 0.
TEST_F(KwinWindow, ShowsTheHeadlessPicturesAtEachScaleAndTakesKeys) {
    for (const auto& output : xvfb::kWholeScaleOutputs) {
        SCOPED_TRACE("scale " + std::to_string(output.scale));
        StartKwin(output.width, output.height, output.scale);
        if (HasFatalFailure()) return;
        std::map<std::string, std::string> environment;
        if (*output.windowScale) environment["CORVANEL_SCALE"] = output.windowScale;
        StartGame(environment);
        const auto shown = [&](const char* picture) { return xvfb::Enlarged(Load(picture), output.block); };
        const std::string name = "scale-" + std::to_string(output.scale);
        ASSERT_EQ(WaitForPicture(shown("ref-title-0.png"), name + "-title-0.png", Where::Anywhere, 60000), 0)
            << "a mapped window showing the title; " << ReadFile(Stderr());
        ASSERT_TRUE(kwin_->TapKey("Down")) << ReadFile(kwin_->Home() + "/tool.log");
        EXPECT_EQ(WaitForPicture(shown("ref-title-1.png"), name + "-title-1.png"), 0) << "Down moves the highlight";
        ASSERT_TRUE(kwin_->TapKey("Up"));
        EXPECT_EQ(WaitForPicture(shown("ref-title-0.png"), name + "-title-0-again.png"), 0);
        ASSERT_TRUE(kwin_->TapKey("Return"));
        EXPECT_EQ(WaitForPicture(shown("ref-play.png"), name + "-play.png"), 0) << "Return starts play";
        CloseFromTheCompositor();
    }
}

// F11 and Alt+Enter ask kwin for full screen, which shows the picture scaled
// by the largest whole number that fits the output, centred on black; each
// asks back to the window at the scale it was asked for (CORVANEL_SCALE=1).
// The game sees neither key (Alt+Enter's Enter would start play).
TEST_F(KwinWindow, F11AndAltEnterSwitchFullScreenAndBack) {
    StartKwin(1920, 1080, 1);
    const RgbImage title = Load("ref-title-0.png");
    StartGame({{"CORVANEL_SCALE", "1"}});
    ASSERT_EQ(WaitForPicture(title, "fs-title.png", Where::Anywhere, 60000), 0) << ReadFile(Stderr());
    const struct {
        const char* name;
        std::vector<std::string> keys;
    } kToggles[] = {
        {"Alt+Enter", {"-M", "alt", "-k", "Return", "-m", "alt"}},
        {"F11", {"-k", "F11"}},
    };
    for (const auto& toggle : kToggles) {
        SCOPED_TRACE(toggle.name);
        ASSERT_TRUE(kwin_->Type(toggle.keys));
        EXPECT_EQ(WaitForPicture(xvfb::FullScreen(title, 1920, 1080), "fs-title-full.png", Where::WholeOutput), 0)
            << "the title, scaled by 2 and centred";
        ASSERT_TRUE(kwin_->Type(toggle.keys));
        EXPECT_EQ(WaitForPicture(title, "fs-title-back.png"), 0) << "back in the window, at its scale";
    }
    CloseFromTheCompositor();
}

// F12 saves the game's picture, whole and unscaled, and the game goes on.
TEST_F(KwinWindow, F12SavesTheGamesPicture) {
    StartKwin(1280, 720, 1);
    const std::string pictures = kwin_->Home() + "/pictures";
    ASSERT_TRUE(std::filesystem::create_directories(pictures));
    std::filesystem::permissions(pictures, std::filesystem::perms::all);  // the session's user writes there
    const RgbImage play = Load("ref-play.png");
    StartGame({{"XDG_PICTURES_DIR", pictures}});
    ASSERT_EQ(WaitForPicture(Load("ref-title-0.png"), "shot-title.png", Where::Anywhere, 60000), 0)
        << ReadFile(Stderr());
    ASSERT_TRUE(kwin_->TapKey("Return"));
    ASSERT_EQ(WaitForPicture(play, "shot-play.png"), 0);
    ASSERT_TRUE(kwin_->TapKey("F12"));
    ASSERT_NO_FATAL_FAILURE(xvfb::ExpectPictureSaved(Stderr(), pictures, play));
    ASSERT_TRUE(kwin_->TapKey("Escape"));
    EXPECT_EQ(WaitForPicture(Load("ref-title-0.png"), "shot-title-after.png"), 0) << "the game saw no F12";
    CloseFromTheCompositor();
}

// kwin gone mid-play (crashed, or the session ended under the game): one line
// and status 1, and a recording that replays what was played, with no close
// the player never gave.
TEST_F(KwinWindow, CompositorGoneEndsWithOneLineAndStatusOne) {
    StartKwin(1280, 720, 1);
    const std::string recording = kwin_->Home() + "/recording.txt";
    StartGame({{"CORVANEL_RECORD", recording}});
    ASSERT_EQ(WaitForPicture(Load("ref-title-0.png"), "gone-title.png", Where::Anywhere, 60000), 0)
        << ReadFile(Stderr());
    ASSERT_TRUE(kwin_->TapKey("Return"));
    ASSERT_EQ(WaitForPicture(Load("ref-play.png"), "gone-play.png"), 0);
    kwin_->Kill();
    xvfb::ExpectDisplayLost(game_, Stderr());
    xvfb::ExpectRecordingOfPlay(recording);
}

}  // namespace
