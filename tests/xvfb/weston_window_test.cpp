// The real-window build under weston, the reference compositor, on its
// headless backend as an ordinary user. That backend has no seat, so the
// game plays a script there (the whole of its input, as a replay always
// is); without one, the missing seat is a fault: one line, then X where a
// display offers it, else status 2.
#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/compositor_game.h"
#include "xvfb/headless_pictures.h"
#include "xvfb/weston_session.h"
#include "xvfb/x_picture_wait.h"
#include "xvfb/x_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace {

using test_support::RgbImage;
using xvfb::Load;
using xvfb::ReadFile;

class WestonWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(xvfb::ShotsFolder());
        xvfb::CaptureReferences();
    }

    void StartGame(std::map<std::string, std::string> more) {
        std::map<std::string, std::string> environment = weston_->Environment();
        for (const auto& [name, value] : more) environment[name] = value;
        std::string error;
        ASSERT_TRUE(xvfb::StartGameIn(*weston_, environment, Stderr(), &game_, &error)) << error;
    }

    // A script the game plays: the title until `playAtMs`, then play until
    // `endAtMs`, when the replay's end closes the window.
    std::string Script(int playAtMs, int endAtMs) {
        const std::string path = weston_->Home() + "/script.txt";
        std::ofstream(path) << playAtMs << " tap Return\n" << endAtMs << " tap Escape\n";
        return weston_->Staged(path);
    }

    std::string Stderr() const { return weston_->Home() + "/game-stderr.txt"; }

    // Looks until the output shows `expected` somewhere; the pixels that
    // still differ where it came nearest (-1: nowhere).
    long WaitForPicture(const RgbImage& expected, const std::string& shot, int timeoutMs = 30000) {
        return xvfb::WaitUntilShown([&](RgbImage* seen) { return weston_->Capture(seen); },
                                    [&](const RgbImage& seen) { return xvfb::BestMatch(seen, expected); },
                                    xvfb::ShotsFolder() + "/weston-" + shot, timeoutMs);
    }

    std::unique_ptr<xvfb::WestonSession> weston_ = std::make_unique<xvfb::WestonSession>();
    test_support::ChildProcess game_;
};

// At a whole output scale the window's buffer has the output's own pixels:
// left to itself the window takes the largest whole block at which it fits
// the output, CORVANEL_SCALE=1 twice the output's pixels at scale 2. The
// replay's end closes the window, and the game ends with status 0.
TEST_F(WestonWindow, ShowsTheHeadlessPicturesAtEachScale) {
    for (const auto& output : xvfb::kWholeScaleOutputs) {
        SCOPED_TRACE("scale " + std::to_string(output.scale));
        std::string error;
        weston_ = std::make_unique<xvfb::WestonSession>();  // each output its own weston
        ASSERT_TRUE(weston_->Start(output.width, output.height, output.scale, &error)) << error;
        // Long enough for each picture to be seen on a loaded machine, where
        // one look at a large output takes seconds.
        std::map<std::string, std::string> environment{{"CORVANEL_INPUT", Script(20000, 50000)}};
        if (*output.windowScale) environment["CORVANEL_SCALE"] = output.windowScale;
        StartGame(environment);
        const std::string name = "scale-" + std::to_string(output.scale);
        EXPECT_EQ(WaitForPicture(xvfb::Enlarged(Load("ref-title-0.png"), output.block), name + "-title.png", 20000), 0)
            << ReadFile(Stderr());
        EXPECT_EQ(WaitForPicture(xvfb::Enlarged(Load("ref-play.png"), output.block), name + "-play.png"), 0);
        EXPECT_EQ(game_.Wait(60000), 0) << ReadFile(Stderr());
    }
}

// weston gone mid-play: one line and status 1.
TEST_F(WestonWindow, CompositorGoneEndsWithOneLineAndStatusOne) {
    std::string error;
    ASSERT_TRUE(weston_->Start(1280, 720, 1, &error)) << error;
    StartGame({{"CORVANEL_INPUT", Script(1000, 600000)}});
    ASSERT_EQ(WaitForPicture(Load("ref-play.png"), "gone-play.png", 60000), 0);
    weston_->Kill();
    xvfb::ExpectDisplayLost(game_, Stderr());
}

// No seat and no script: nothing to play with. One line says so; the game
// then opens on X where a display offers it, else ends with status 2.
TEST_F(WestonWindow, NoSeatSaysSoThenOpensOnXOrEndsWithStatusTwo) {
    std::string error;
    ASSERT_TRUE(weston_->Start(1280, 720, 1, &error)) << error;
    const std::string noSeat = "wayland: the compositor offers no wl_seat, which a window needs";
    StartGame({});
    EXPECT_EQ(game_.Wait(30000), 2);
    EXPECT_EQ(ReadFile(Stderr()), noSeat + "\n");

    xvfb::XSession x;
    ASSERT_TRUE(x.Start(640, 480, &error)) << error;
    StartGame({{"DISPLAY", x.DisplayName()}});
    const RgbImage title = Load("ref-title-0.png");
    EXPECT_EQ(xvfb::WaitForPicture(x, title, xvfb::ShotsFolder() + "/weston-x-title.png", 60000), 0)
        << "the title on X";
    EXPECT_EQ(ReadFile(Stderr()), noSeat + ": opening on X\n");
    ASSERT_TRUE(x.RequestClose(x.FindWindow("Corvanel")));
    EXPECT_EQ(game_.Wait(30000), 0) << ReadFile(Stderr());
}

}  // namespace
