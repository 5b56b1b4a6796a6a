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
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/headless_pictures.h"
#include "xvfb/mutter_session.h"
#include "xvfb/weston_session.h"

#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

namespace {

using test_support::RgbImage;
using xvfb::FullScreen;
using xvfb::Load;

std::string ReadFile(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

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
        const std::string runDir = mutter_->Staged(build_paths::kRunDir);
        const std::string exe = runDir + "/" + std::filesystem::path(build_paths::kExe).filename().string();
        std::string error;
        ASSERT_TRUE(game_.Start(mutter_->AsUser({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", exe, Stderr()}), runDir,
                                environment, &error))
            << error;
    }

    std::string Stderr() const { return mutter_->Home() + "/game-stderr.txt"; }

    // Looks until the monitor shows `expected` where it should be; the
    // pixels that still differ where it came nearest (-1: nowhere).
    long WaitForPicture(const RgbImage& expected, const std::string& shot, Where where = Where::InWindow,
                        int timeoutMs = 30000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        RgbImage seen;
        long differing = -1;
        do {
            if (mutter_->Capture(&seen)) {
                differing = where == Where::InWindow ? xvfb::BestMatch(seen, expected)
                                                     : test_support::CountDifferingPixels(seen, expected);
            }
            if (differing == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        if (seen.width > 0) test_support::WritePng(xvfb::ShotsFolder() + "/mutter-" + shot, seen);
        return differing;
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
    const struct {
        int width, height, scale;
        const char* windowScale;  // CORVANEL_SCALE, empty: left to the game
        int block;
    } kMonitors[] = {
        {1280, 720, 1, "", 1},
        {2560, 1440, 2, "1", 2},
    };
    const RgbImage title = Load("ref-title-0.png"), play = Load("ref-play.png");
    for (const auto& monitor : kMonitors) {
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
    std::string said;
    for (int tries = 0; tries < 200 && said.find('\n') == std::string::npos; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        said = ReadFile(Stderr());
    }
    const std::string announced = "screenshot: ";
    ASSERT_EQ(said.rfind(announced + pictures + "/", 0), 0u) << said;
    const std::string path = said.substr(announced.size(), said.find('\n') - announced.size());
    RgbImage saved;
    std::string error;
    ASSERT_TRUE(test_support::ReadPng(path, &saved, &error)) << error;
    EXPECT_EQ(test_support::CountDifferingPixels(saved, play), 0) << path;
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
    EXPECT_EQ(game_.Wait(30000), 1);
    const std::string said = ReadFile(Stderr());
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("display lost: the connection to the Wayland compositor \"", 0), 0u) << said;
    const std::string recorded = ReadFile(recording);
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back(), '\n') << "whole lines only";
    EXPECT_NE(recorded.find("down Return"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("close"), std::string::npos) << recorded;
}

}  // namespace
