// The real-window build under a private X server: typed at with the X test
// extension and looked at pixel by pixel. Each picture at rest must be exactly
// the one the headless build captures at the same point of the same tour.
#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/x_session.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using test_support::ChildProcess;
using test_support::RgbImage;

const std::string kShots = CORVANEL_SHOTS_DIR;

RgbImage Load(const std::string& name) {
    RgbImage image;
    std::string error;
    EXPECT_TRUE(test_support::ReadPng(kShots + "/" + name, &image, &error)) << error;
    return image;
}

// The headless build's pictures of the tour: the references.
void CaptureReferences() {
    std::filesystem::create_directories(kShots);
    const std::string script = kShots + "/reference-tour.txt";
    std::ofstream(script) << "100 capture " << kShots << "/ref-title-0.png\n"
                          << "200 tap Down\n300 capture " << kShots << "/ref-title-1.png\n"
                          << "400 tap Up\n500 tap Return\n600 capture " << kShots << "/ref-play.png\n";
    ChildProcess game;
    std::string error;
    ASSERT_TRUE(game.Start({CORVANEL_EXE}, CORVANEL_RUN_DIR,
                           {{"CORVANEL_VIDEO", "headless"}, {"CORVANEL_INPUT", script}}, &error))
        << error;
    ASSERT_EQ(game.Wait(30000), 0);
}

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/Xvfb")) << "Xvfb is missing: install xvfb";
        std::string error;
        ASSERT_TRUE(x_.Start(1920, 1080, &error)) << error;
        ASSERT_TRUE(game_.Start({CORVANEL_EXE}, CORVANEL_RUN_DIR,
                                {{"DISPLAY", x_.DisplayName()}, {"CORVANEL_VIDEO", "sdl"}, {"CORVANEL_SCALE", "1"}},
                                &error))
            << error;
        // With no window manager the keyboard follows the pointer.
        x_.MovePointer(320, 240);
    }

    // Waits until the game's window shows `expected`; returns the pixels that still differ.
    long WaitForPicture(const RgbImage& expected, const std::string& shot, int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        RgbImage seen;
        long differing = -1;
        do {
            if (x_.Capture(0, 0, 640, 480, &seen)) differing = test_support::CountDifferingPixels(seen, expected);
            if (differing == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        test_support::WritePng(kShots + "/" + shot, seen);
        return differing;
    }

    long DifferenceNow(const RgbImage& from, const std::string& shot) {
        RgbImage seen;
        EXPECT_TRUE(x_.Capture(0, 0, 640, 480, &seen));
        test_support::WritePng(kShots + "/" + shot, seen);
        return test_support::CountDifferingPixels(seen, from);
    }

    void Hold(xvfb::KeySym key, int ms) {
        x_.Press(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        x_.Release(key);
    }

    xvfb::XSession x_;
    ChildProcess game_;
};

TEST_F(RealWindow, TourOfTheScreensMatchesTheHeadlessPictures) {
    CaptureReferences();
    const RgbImage title0 = Load("ref-title-0.png"), title1 = Load("ref-title-1.png"), play = Load("ref-play.png");

    EXPECT_EQ(WaitForPicture(title0, "xvfb-title-0.png"), 0) << "title with item 0 highlighted";
    x_.Tap(XK_Down);
    EXPECT_EQ(WaitForPicture(title1, "xvfb-title-1.png"), 0) << "Down moves the highlight";
    x_.Tap(XK_Up);
    EXPECT_EQ(WaitForPicture(title0, "xvfb-title-0-again.png"), 0);
    x_.Tap(XK_Return);
    EXPECT_EQ(WaitForPicture(play, "xvfb-play.png"), 0) << "the play area with the characters at rest";

    Hold(XK_Up, 150);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GT(DifferenceNow(play, "xvfb-jump.png"), 1000) << "holding Up makes them rise";

    x_.Tap(XK_Escape);
    EXPECT_EQ(WaitForPicture(title0, "xvfb-title-after-escape.png"), 0) << "Escape returns to the title";
    x_.Tap(XK_Down);
    EXPECT_EQ(WaitForPicture(title1, "xvfb-title-1-again.png"), 0);
    x_.Tap(XK_Down);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    x_.Tap(XK_Return);
    EXPECT_EQ(game_.Wait(10000), 0) << "the exit item ends the program with status 0";
}

TEST_F(RealWindow, WindowManagerCloseEndsWithZero) {
    xvfb::Window window = 0;
    for (int tries = 0; tries < 200 && !window; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window = x_.FindWindow("Corvanel");
    }
    ASSERT_NE(window, 0u) << "no window titled Corvanel appeared";
    ASSERT_TRUE(x_.RequestClose(window));
    EXPECT_EQ(game_.Wait(10000), 0);
}

}  // namespace
