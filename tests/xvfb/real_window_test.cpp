// The real-window build under a private X server: typed at with the X test
// extension and looked at pixel by pixel. Each picture at rest must be exactly
// the one the headless build captures at the same point of the same tour, and
// what the player typed, recorded, must replay headless.
#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/x_session.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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

int RunHeadless(const std::string& script) {
    ChildProcess game;
    std::string error;
    EXPECT_TRUE(game.Start({CORVANEL_EXE}, CORVANEL_RUN_DIR,
                           {{"CORVANEL_VIDEO", "headless"}, {"CORVANEL_INPUT", script}}, &error))
        << error;
    return game.Wait(30000);
}

// The headless build's pictures of the tour: the references.
void CaptureReferences() {
    std::filesystem::create_directories(kShots);
    const std::string script = kShots + "/reference-tour.txt";
    std::ofstream(script) << "100 capture " << kShots << "/ref-title-0.png\n"
                          << "200 tap Down\n300 capture " << kShots << "/ref-title-1.png\n"
                          << "400 tap Up\n500 tap Return\n600 capture " << kShots << "/ref-play.png\n";
    ASSERT_EQ(RunHeadless(script), 0);
}

// Each pixel as a square of `scale` pixels.
RgbImage Enlarged(const RgbImage& image, int scale) {
    RgbImage large;
    large.width = image.width * scale;
    large.height = image.height * scale;
    large.rgb.resize(static_cast<size_t>(large.width) * large.height * 3);
    for (int y = 0; y < large.height; ++y) {
        for (int x = 0; x < large.width; ++x) {
            const uint8_t* from = &image.rgb[(static_cast<size_t>(y / scale) * image.width + x / scale) * 3];
            std::copy(from, from + 3, &large.rgb[(static_cast<size_t>(y) * large.width + x) * 3]);
        }
    }
    return large;
}

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/Xvfb")) << "Xvfb is missing: install xvfb";
        std::filesystem::create_directories(kShots);
        std::string error;
        ASSERT_TRUE(x_.Start(1920, 1080, &error)) << error;
        std::map<std::string, std::string> environment{
            {"DISPLAY", x_.DisplayName()}, {"CORVANEL_VIDEO", "sdl"}, {"CORVANEL_RECORD", Recording()}};
        if (Scaled()) environment["CORVANEL_SCALE"] = "1";
        ASSERT_TRUE(game_.Start({CORVANEL_EXE}, CORVANEL_RUN_DIR, environment, &error)) << error;
        // With no window manager the keyboard follows the pointer.
        x_.MovePointer(320, 240);
    }

    // True: the game runs with CORVANEL_SCALE=1, as every test but one does.
    virtual bool Scaled() const { return true; }
    // Where the game records this test's session.
    static std::string Recording() {
        return kShots + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-recording.txt";
    }

    // Waits until the game's window shows `expected`; returns the pixels that still differ.
    long WaitForPicture(const RgbImage& expected, const std::string& shot, int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        RgbImage seen;
        long differing = -1;
        do {
            if (x_.Capture(0, 0, expected.width, expected.height, &seen)) {
                differing = test_support::CountDifferingPixels(seen, expected);
            }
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

    // The session as recorded: the keys in the order they were typed, and
    // replayed headless it takes the same way to the exit item.
    std::ifstream file(Recording());
    std::string keys, line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string time, action, key;
        if (words >> time >> action >> key && action == "down") keys += key + " ";
    }
    EXPECT_EQ(keys, "Down Up Return Up Escape Down Down Return ");
    EXPECT_EQ(RunHeadless(Recording()), 0);
}

// Without CORVANEL_SCALE the window is shown at the largest whole scale at
// which it fits the 1920 x 1080 screen: twice its size.
class RealWindowUnscaled : public RealWindow {
protected:
    bool Scaled() const override { return false; }
};

TEST_F(RealWindowUnscaled, WindowIsShownAtTheLargestScaleThatFits) {
    CaptureReferences();
    EXPECT_EQ(WaitForPicture(Enlarged(Load("ref-title-0.png"), 2), "xvfb-title-0-twice.png"), 0);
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
    std::ostringstream recording;
    recording << std::ifstream(Recording()).rdbuf();
    EXPECT_NE(recording.str().find(" close\n"), std::string::npos) << recording.str();
}

}  // namespace
