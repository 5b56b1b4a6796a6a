// The real-window build under mutter, GNOME's compositor, on its headless
// backend as an ordinary user, each test with a mutter of its own. The
// window is seen as mutter composes its virtual monitor, read back through
// its screen-cast interface (mutter lists no windows over D-Bus: that is the
// shell's); keys are typed through its remote-desktop interface, as a remote
// desktop types them (mutter takes no virtual keyboard from Wayland
// clients). The window must show exactly the headless build's pictures at
// the monitor's scale, 1 and 2 (mutter's monitors.xml gives the virtual
// monitor its scale), switch to full screen and back with F11 and
// Alt+Enter, save F12 pictures, close with mutter's Alt+F4 and status 0,
// and end with one line and status 1 when mutter goes.
#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/compositor_game.h"
#include "xvfb/headless_pictures.h"
#include "xvfb/mutter_session.h"
#include "xvfb/weston_session.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace {

using test_support::RgbImage;
using xvfb::FullScreen;
using xvfb::Load;
using xvfb::ReadFile;

std::string Tap(int code) { return std::to_string(code); }

// Alt held over F4: mutter's own binding to close the focused window.
const std::vector<std::string> kAltF4{"+" + Tap(KEY_LEFTALT), Tap(KEY_F4), "-" + Tap(KEY_LEFTALT)};

// Where a picture is looked for on the monitor.
enum class Where {
    InWindow,    // anywhere, as mutter placed the window
    WholeOutput  // the monitor itself, as full screen covers it
};

class MutterWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(xvfb::ShotsFolder());
        xvfb::CaptureReferences();
    }

    void StartMutter(int width, int height, int scale) {
        mutter_ = std::make_unique<xvfb::MutterSession>();
        std::string error;
        ASSERT_TRUE(mutter_->Start(width, height, scale, &error)) << error;
    }

    void StartGame(std::map<std::string, std::string> more = {}) {
        std::map<std::string, std::string> environment = mutter_->Environment();
        for (const auto& [name, value] : more) environment[name] = value;
        std::string error;
        ASSERT_TRUE(xvfb::StartGameIn(*mutter_, environment, Stderr(), &game_, &error)) << error;
    }

    std::string Stderr() const { return mutter_->Home() + "/game-stderr.txt"; }

    // Looks until the monitor shows `expected` where it should be; the
    // pixels that still differ where it came nearest (-1: nowhere).
    long WaitForPicture(const RgbImage& expected, const std::string& shot, Where where = Where::InWindow,
                        int timeoutMs = 30000) {
        return xvfb::WaitUntilShown([&](RgbImage* seen) { return mutter_->Capture(seen); },
                                    [&](const RgbImage& seen) {
                                        return where == Where::InWindow
                                                   ? xvfb::BestMatch(seen, expected)
                                                   : test_support::CountDifferingPixels(seen, expected);
                                    },
                                    xvfb::ShotsFolder() + "/mutter-" + shot, timeoutMs);
    }

    std::unique_ptr<xvfb::MutterSession> mutter_;
    test_support::ChildProcess game_;
};

// At each whole monitor scale the window's buffer has the monitor's own
// pixels: at 1 the largest whole block at which the window fits the monitor,
// at 2 (CORVANEL_SCALE=1) twice the monitor's pixels. F11 and Alt+Enter ask
// mutter for full screen, which shows the picture at the largest whole scale
// that fits the monitor's pixels, centred on black (3 at 2560 x 1440), and
// each asks back; the game sees neither key (Alt+Enter's Enter would start
// play). mutter's Alt+F4 closes the window, and the game ends with status 0.
TEST_F(MutterWindow, ShowsTheHeadlessPicturesAtEachScaleInAndOutOfFullScreen) {
    const RgbImage title = Load("ref-title-0.png"), play = Load("ref-play.png");
    for (const auto& monitor : xvfb::kWholeScaleOutputs) {
        SCOPED_TRACE("scale " + std::to_string(monitor.scale));
        ASSERT_NO_FATAL_FAILURE(StartMutter(monitor.width, monitor.height, monitor.scale));
        std::map<std::string, std::string> environment;
        if (*monitor.windowScale) environment["CORVANEL_SCALE"] = monitor.windowScale;
        ASSERT_NO_FATAL_FAILURE(StartGame(environment));
        const std::string name = "scale-" + std::to_string(monitor.scale);
        ASSERT_EQ(WaitForPicture(xvfb::Enlarged(title, monitor.block), name + "-title.png", Where::InWindow, 60000), 0)
            << ReadFile(Stderr());
        const struct {
            const char* name;
            std::vector<std::string> keys;
        } kToggles[] = {
            {"Alt+Enter", {"+" + Tap(KEY_LEFTALT), Tap(KEY_ENTER), "-" + Tap(KEY_LEFTALT)}},
            {"F11", {Tap(KEY_F11)}},
        };
        for (const auto& toggle : kToggles) {
            SCOPED_TRACE(toggle.name);
            ASSERT_TRUE(mutter_->Keys(toggle.keys));
            EXPECT_EQ(WaitForPicture(FullScreen(title, monitor.width, monitor.height), name + "-title-full.png",
                                     Where::WholeOutput),
                      0);
            ASSERT_TRUE(mutter_->Keys(toggle.keys));
            EXPECT_EQ(WaitForPicture(xvfb::Enlarged(title, monitor.block), name + "-title-back.png"), 0)
                << "back in the window, at its scale";
        }
        ASSERT_TRUE(mutter_->Keys({Tap(KEY_ENTER)}));
        ASSERT_EQ(WaitForPicture(xvfb::Enlarged(play, monitor.block), name + "-play.png"), 0);
        ASSERT_TRUE(mutter_->Keys({Tap(KEY_F11)}));
        EXPECT_EQ(
            WaitForPicture(FullScreen(play, monitor.width, monitor.height), name + "-full.png", Where::WholeOutput), 0);
        ASSERT_TRUE(mutter_->Keys({Tap(KEY_F11)}));
        EXPECT_EQ(WaitForPicture(xvfb::Enlarged(play, monitor.block), name + "-back.png"), 0)
            << "back in the window, at its scale";
        ASSERT_TRUE(mutter_->Keys(kAltF4));
        EXPECT_EQ(game_.Wait(30000), 0) << ReadFile(Stderr());
        EXPECT_EQ(ReadFile(Stderr()), "");
    }
}

// F12 saves the game's picture, whole and unscaled, the one mutter shows,
// and the game goes on without seeing the key.
TEST_F(MutterWindow, F12SavesThePictureShown) {
    ASSERT_NO_FATAL_FAILURE(StartMutter(1280, 720, 1));
    const std::string pictures = mutter_->Home() + "/pictures";
    ASSERT_TRUE(std::filesystem::create_directories(pictures));
    std::filesystem::permissions(pictures, std::filesystem::perms::all);  // the session's user writes there
    const RgbImage play = Load("ref-play.png");
    ASSERT_NO_FATAL_FAILURE(StartGame({{"XDG_PICTURES_DIR", pictures}}));
    ASSERT_EQ(WaitForPicture(Load("ref-title-0.png"), "shot-title.png", Where::InWindow, 60000), 0);
    ASSERT_TRUE(mutter_->Keys({Tap(KEY_ENTER)}));
    ASSERT_EQ(WaitForPicture(play, "shot-play.png"), 0);
    ASSERT_TRUE(mutter_->Keys({Tap(KEY_F12)}));
    ASSERT_NO_FATAL_FAILURE(xvfb::ExpectPictureSaved(Stderr(), pictures, play));
    ASSERT_TRUE(mutter_->Keys({Tap(KEY_ESC)}));
    EXPECT_EQ(WaitForPicture(Load("ref-title-0.png"), "shot-title-after.png"), 0) << "the game saw no F12";
    ASSERT_TRUE(mutter_->Keys(kAltF4));
    EXPECT_EQ(game_.Wait(30000), 0) << ReadFile(Stderr());
}

// mutter gone mid-play (crashed, or the session ended under the game): one
// line and status 1, and a recording that replays what was played, whole,
// with no close the player never gave.
TEST_F(MutterWindow, CompositorGoneEndsWithOneLineAndStatusOne) {
    ASSERT_NO_FATAL_FAILURE(StartMutter(1280, 720, 1));
    const std::string recording = mutter_->Home() + "/recording.txt";
    ASSERT_NO_FATAL_FAILURE(StartGame({{"CORVANEL_RECORD", recording}}));
    ASSERT_EQ(WaitForPicture(Load("ref-title-0.png"), "gone-title.png", Where::InWindow, 60000), 0);
    ASSERT_TRUE(mutter_->Keys({Tap(KEY_ENTER)}));
    ASSERT_EQ(WaitForPicture(Load("ref-play.png"), "gone-play.png"), 0);
    mutter_->Kill();
    xvfb::ExpectDisplayLost(game_, Stderr());
    xvfb::ExpectRecordingOfPlay(recording);
}

}  // namespace
