// The program itself run here, on the real-window backend under a private X
// server, with a second thread that watches the screen and plays: with a
// virtual controller plugged in, pressed and unplugged; and with the
// player's options of the run. The pictures at rest must be the headless
// build's. (Each test runs in a process of its own.)
#include "app/game_app.h"
#include "core/player_options.h"
#include "host/backend.h"
#include "start/host_start.h"
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/x_session.h"

#include <corvanel/platform_test.h>
#include <windows.h>

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using plat::testing::PadInput;
using test_support::RgbImage;

const std::string kShots = std::string(build_paths::kTestsBuildDir) + "/" CORVANEL_SHOTS_FOLDER;

// Each pixel as a square of `scale` pixels, centred on a black screen of `width` x `height`.
RgbImage Centred(const RgbImage& image, int scale, int width, int height) {
    RgbImage screen;
    screen.width = width;
    screen.height = height;
    screen.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    const int left = (width - image.width * scale) / 2, top = (height - image.height * scale) / 2;
    for (int y = 0; y < image.height * scale; ++y) {
        for (int x = 0; x < image.width * scale; ++x) {
            const uint8_t* from = &image.rgb[(static_cast<size_t>(y / scale) * image.width + x / scale) * 3];
            std::copy(from, from + 3, &screen.rgb[(static_cast<size_t>(top + y) * width + left + x) * 3]);
        }
    }
    return screen;
}

RgbImage Load(const std::string& name) {
    RgbImage image;
    std::string error;
    EXPECT_TRUE(test_support::ReadPng(kShots + "/" + name, &image, &error)) << error;
    return image;
}

// The pictures the headless build shows on the title and at the start of play.
void CaptureReferences() {
    std::filesystem::create_directories(kShots);
    const std::string script = kShots + "/pad-reference.txt";
    std::ofstream(script) << "100 capture " << kShots << "/pad-title-0.png\n"
                          << "200 tap Down\n300 capture " << kShots << "/pad-title-1.png\n"
                          << "400 tap Up\n500 tap Return\n600 capture " << kShots << "/pad-play.png\n";
    test_support::ChildProcess game;
    std::string error;
    ASSERT_TRUE(game.Start({build_paths::kExe}, build_paths::kRunDir,
                           {{"CORVANEL_VIDEO", "headless"}, {"CORVANEL_INPUT", script}}, &error))
        << error;
    ASSERT_EQ(game.Wait(30000), 0);
}

// Plays the game with virtual controllers while the program runs on the main thread.
class PadPlayer {
public:
    explicit PadPlayer(xvfb::XSession& x) : x_(x) {}

    void Play() {
        const RgbImage title0 = Load("pad-title-0.png"), title1 = Load("pad-title-1.png"), play = Load("pad-play.png");
        ASSERT_TRUE(Shows(title0)) << "the title came up";
        x_.MovePointer(320, 240);  // with no window manager the focus follows the pointer
        int pad = Plug();

        Tap(pad, PadInput::DpadDown);
        EXPECT_TRUE(Shows(title1)) << "the D-pad moves the highlight";
        plat::testing::MoveVirtualPadStick(pad, 0, -30000);
        EXPECT_TRUE(Shows(title0)) << "so does the stick";
        plat::testing::MoveVirtualPadStick(pad, 0, -7000);  // within the dead zone's margin: still held
        plat::testing::MoveVirtualPadStick(pad, 0, 0);
        Tap(pad, PadInput::A);
        EXPECT_TRUE(Shows(play)) << "A is Enter";

        // Held D-pad: the characters walk while it is held and stop when the
        // pad goes, even mid-walk.
        plat::testing::PressVirtualPad(pad, PadInput::DpadRight, true);
        EXPECT_TRUE(Moving()) << "a held D-pad walks";
        plat::testing::UnplugVirtualPad(pad);
        EXPECT_FALSE(Moving()) << "unplugged mid-walk: they stop";

        // A keyboard key and a controller on the same arrow: the arrow is
        // held until both let go.
        pad = Plug();
        x_.Press(XK_Left);
        plat::testing::PressVirtualPad(pad, PadInput::DpadLeft, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        plat::testing::PressVirtualPad(pad, PadInput::DpadLeft, false);
        EXPECT_TRUE(Moving()) << "the keyboard still holds Left";
        x_.Release(XK_Left);
        EXPECT_FALSE(Moving()) << "nothing holds Left";

        Tap(pad, PadInput::B);
        EXPECT_TRUE(Shows(title0)) << "B is Escape";
        Tap(pad, PadInput::DpadDown);
        EXPECT_TRUE(Shows(title1));
        Tap(pad, PadInput::DpadDown);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Tap(pad, PadInput::Start);  // Start is Enter too: the exit item ends the program
        plat::testing::UnplugVirtualPad(pad);
    }

private:
    // A pad the program has had time to notice.
    static int Plug() {
        const int pad = plat::testing::PlugVirtualPad();
        EXPECT_GE(pad, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return pad;
    }

    void Tap(int pad, PadInput input) {
        plat::testing::PressVirtualPad(pad, input, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        plat::testing::PressVirtualPad(pad, input, false);
    }

    RgbImage Screen(int width = 640, int height = 480) {
        RgbImage seen;
        x_.Capture(0, 0, width, height, &seen);
        return seen;
    }

public:
    bool Shows(const RgbImage& expected) {
        for (int tries = 0; tries < 100; ++tries) {
            if (test_support::CountDifferingPixels(Screen(expected.width, expected.height), expected) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    // Whether the picture changes over the next moments (after a moment to settle).
    bool Moving() {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const RgbImage before = Screen();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return test_support::CountDifferingPixels(Screen(), before) > 0;
    }

    xvfb::XSession& x_;
};

// The program on this thread, on the real-window backend of a private X
// server, and a player on another.
class InProcessGame : public ::testing::Test {
protected:
    void SetUp() override {
        CaptureReferences();
        std::string error;
        ASSERT_TRUE(x_.Start(1920, 1080, &error)) << error;
        setenv("DISPLAY", x_.DisplayName().c_str(), 1);
        setenv("CORVANEL_VIDEO", "sdl", 1);
        ASSERT_EQ(chdir(build_paths::kRunDir), 0);
    }

    // Starts the host and the program, plays, and gives the program's exit status.
    int Run(const std::function<void()>& play) {
        if (!plat::StartHost({.video = "sdl"})) {
            ADD_FAILURE() << "the host did not start";
            return -1;
        }
        std::thread player(play);
        const int status = g_app.Run(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOWDEFAULT);
        player.join();
        return status;
    }

    xvfb::XSession x_;
};

class VirtualPad : public InProcessGame {};
class PlayerOptions : public InProcessGame {};

TEST_F(VirtualPad, PlaysTheMenuAndTheGame) {
    setenv("CORVANEL_SCALE", "1", 1);
    const int status = Run([&] {
        PadPlayer(x_).Play();
        // Whatever happened, the program must end: Alt+F4 closes it.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        x_.AltTap(XK_F4);
    });
    EXPECT_EQ(status, 0);
}

// The player chose full screen and a window scale of 1 (the largest that
// fits would be 2): the game starts in full screen, and F11 takes it to a
// window at scale 1, which the options then say.
TEST_F(PlayerOptions, FullScreenFromTheStartAndTheChosenWindowScale) {
    unsetenv("CORVANEL_SCALE");
    plat::PlayerOptions options;
    options.fullscreen = true;
    options.windowScale = 1;
    plat::SetPlayerOptions(options);
    std::vector<bool> reported;
    plat::SetPlayerOptionsListener([&](const plat::PlayerOptions& now) { reported.push_back(now.fullscreen); });

    const int status = Run([&] {
        PadPlayer watcher(x_);
        const RgbImage title = Load("pad-title-0.png");
        EXPECT_TRUE(watcher.Shows(Centred(title, 2, 1920, 1080))) << "full screen from the start";
        x_.MovePointer(960, 540);
        x_.Tap(XK_F11);
        EXPECT_TRUE(watcher.Shows(title)) << "a window at the chosen scale";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        x_.AltTap(XK_F4);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(reported, std::vector<bool>{false}) << "the switch to a window is the player's new choice";
}

}  // namespace
