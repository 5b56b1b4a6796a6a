// The real-window build on every kind of desktop, from smaller than its
// window to 3840 x 2160 and portrait, with a window manager and with none: in
// a window at the largest whole scale that fits (the default), at scale 1 and
// one past the largest, and in full screen. The game must not crash, and its
// window must show the headless picture enlarged by the whole number the
// window holds, black where the window reaches past the desktop the program
// sees.
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/headless_pictures.h"
#include "xvfb/x_session.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using test_support::RgbImage;
using xvfb::Geometry;
using xvfb::WindowManager;

constexpr int kWidth = 640, kHeight = 480;  // the game's window

struct Desktop {
    int width, height;
    int fits;              // the largest whole scale at which the window fits, at least 1
    int programScale = 1;  // CORVANEL_SCALE: the program sees the desktop divided by it
};

const Desktop kDesktops[] = {
    {320, 240, 1},   {640, 400, 1},   {800, 400, 1},   {800, 600, 1},      {1024, 600, 1}, {1366, 768, 1},
    {1920, 1080, 2}, {1080, 1920, 1}, {3840, 2160, 4}, {1920, 1080, 1, 3},  // a 640 x 360 desktop for the program, its
                                                                            // window three times its size
};

// One run of the game: its window at `scale` first, then, with
// `thenFullScreen`, full screen after F11.
struct GameRun {
    std::vector<std::string> options;
    int scale;
    bool thenFullScreen;
};

std::vector<GameRun> RunsOn(const Desktop& desktop) {
    if (desktop.programScale != 1) return {{{}, desktop.programScale, true}};
    std::vector<GameRun> runs{{{}, desktop.fits, true}};  // the default choice
    if (desktop.fits > 1) runs.push_back({{"--scale", "1"}, 1, false});
    runs.push_back({{"--scale", std::to_string(desktop.fits + 1)}, desktop.fits + 1, false});
    return runs;
}

std::string Describe(const Desktop& desktop, const GameRun& run) {
    std::ostringstream text;
    text << desktop.width << "x" << desktop.height;
    if (desktop.programScale != 1) text << " CORVANEL_SCALE=" << desktop.programScale;
    for (const std::string& option : run.options) text << " " << option;
    return text.str();
}

// What the screen shows in `window` (clipped to the screen): `picture`, cut
// to the program's desktop, enlarged by the largest whole number the window
// holds (at least 1) and centred, or from the window's corner if it does not
// fit; black elsewhere.
RgbImage Expected(const RgbImage& picture, const Desktop& desktop, const Geometry& window, const Geometry& shown) {
    const int scale = std::max(1, std::min(window.width / kWidth, window.height / kHeight));
    const int left = std::max(0, (window.width - kWidth * scale) / 2);
    const int top = std::max(0, (window.height - kHeight * scale) / 2);
    const int seenWidth = std::min(kWidth, desktop.width / desktop.programScale);
    const int seenHeight = std::min(kHeight, desktop.height / desktop.programScale);
    RgbImage image;
    image.width = shown.width;
    image.height = shown.height;
    image.rgb.assign(static_cast<size_t>(shown.width) * shown.height * 3, 0);
    for (int y = 0; y < shown.height; ++y) {
        const int wy = shown.y + y - window.y - top;
        if (wy < 0 || wy / scale >= seenHeight) continue;
        for (int x = 0; x < shown.width; ++x) {
            const int wx = shown.x + x - window.x - left;
            if (wx < 0 || wx / scale >= seenWidth) continue;
            const uint8_t* from = &picture.rgb[(static_cast<size_t>(wy / scale) * picture.width + wx / scale) * 3];
            std::copy(from, from + 3, &image.rgb[(static_cast<size_t>(y) * shown.width + x) * 3]);
        }
    }
    return image;
}

class DesktopMatrix : public ::testing::TestWithParam<WindowManager> {
protected:
    static std::string Folder() {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        return xvfb::ShotsFolder() + "/" + name;
    }

    // Waits until the game's window is at `expected` and shows the picture
    // it should there; says what differs when it does not. The deadline only
    // catches a window that never gets there: on a loaded machine a window
    // manager just started can take many seconds to map a first window.
    ::testing::AssertionResult Shows(xvfb::XSession& x, const Desktop& desktop, const Geometry& expected,
                                     const std::string& shot) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        Geometry window;
        RgbImage seen, wanted;
        long differing = -1;
        bool placed = false;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const xvfb::Window id = x.FindWindow("Corvanel");
            if (!id || !x.WindowGeometry(id, &window)) continue;
            placed = window.x == expected.x && window.y == expected.y && window.width == expected.width &&
                     window.height == expected.height;
            if (!placed) continue;
            Geometry shown{std::max(0, window.x), std::max(0, window.y), 0, 0};
            shown.width = std::min(desktop.width, window.x + window.width) - shown.x;
            shown.height = std::min(desktop.height, window.y + window.height) - shown.y;
            if (!x.Capture(shown.x, shown.y, shown.width, shown.height, &seen)) continue;
            if (wanted.width != shown.width || wanted.height != shown.height)
                wanted = Expected(title_, desktop, window, shown);
            differing = test_support::CountDifferingPixels(seen, wanted);
        } while (differing != 0 && std::chrono::steady_clock::now() < deadline);
        if (differing == 0) return ::testing::AssertionSuccess();
        if (!seen.rgb.empty()) test_support::WritePng(Folder() + "/" + shot + ".png", seen);
        if (!placed) {
            return ::testing::AssertionFailure() << "window at " << window.x << "," << window.y << " " << window.width
                                                 << "x" << window.height << ", expected " << expected.width << "x"
                                                 << expected.height << " at " << expected.x << "," << expected.y;
        }
        return ::testing::AssertionFailure() << differing << " pixels differ (" << shot << ".png)";
    }

    RgbImage title_;
};

TEST_P(DesktopMatrix, EveryDesktopShowsTheWholeScaledPicture) {
    xvfb::CaptureReferences();
    title_ = xvfb::Load("ref-title-0.png");
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder());
    const bool manager = GetParam() != WindowManager::Absent;
    int number = 0;
    for (const Desktop& desktop : kDesktops) {
        xvfb::XSession x;
        std::string error;
        ASSERT_TRUE(x.Start(desktop.width, desktop.height, &error, GetParam())) << error;
        for (const GameRun& run : RunsOn(desktop)) {
            const std::string name = Describe(desktop, run);
            SCOPED_TRACE(name);
            const std::string run_folder = Folder() + "/" + std::to_string(++number);
            std::filesystem::create_directories(run_folder);
            std::map<std::string, std::string> environment{
                {"DISPLAY", x.DisplayName()}, {"CORVANEL_VIDEO", "sdl"}, {"XDG_CONFIG_HOME", run_folder}};
            if (desktop.programScale != 1) environment["CORVANEL_SCALE"] = std::to_string(desktop.programScale);
            std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$STDERR\"", build_paths::kExe};
            argv.insert(argv.end(), run.options.begin(), run.options.end());
            environment["STDERR"] = run_folder + "/stderr.txt";
            test_support::ChildProcess game;
            ASSERT_TRUE(game.Start(argv, build_paths::kRunDir, environment, &error)) << error;
            // With no window manager the keyboard follows the pointer.
            x.MovePointer(10, 10);
            EXPECT_TRUE(Shows(x, desktop, Geometry{0, 0, kWidth * run.scale, kHeight * run.scale},
                              std::to_string(number) + "-window"));
            if (run.thenFullScreen) {
                x.Tap(XK_F11);
                EXPECT_TRUE(Shows(x, desktop, Geometry{0, 0, desktop.width, desktop.height},
                                  std::to_string(number) + "-full-screen"));
            }
            x.AltTap(XK_F4);
            EXPECT_EQ(game.Wait(20000), 0) << "Alt+F4 ends the game with status 0";
            std::ostringstream said;
            said << std::ifstream(run_folder + "/stderr.txt").rdbuf();
            const std::string covering =
                "sdl: no window manager takes windows to full screen: the window covers the screen\n";
            EXPECT_EQ(said.str(), run.thenFullScreen && !manager ? covering : "")
                << "full screen without a window manager says how it is done, once";
        }
    }
}

std::string ManagerName(const ::testing::TestParamInfo<WindowManager>& param) {
    return param.param == WindowManager::Openbox ? "Openbox" : "NoWindowManager";
}
INSTANTIATE_TEST_SUITE_P(, DesktopMatrix, ::testing::Values(WindowManager::Absent, WindowManager::Openbox),
                         ManagerName);

// CORVANEL_SCALE takes a whole number from 1 to 16 written in digits alone;
// anything else ends the start with status 2 and one line.
TEST(ScaleHook, RefusesAnythingButAWholeNumberFrom1To16) {
    xvfb::XSession x;
    std::string error;
    ASSERT_TRUE(x.Start(640, 480, &error)) << error;
    std::filesystem::create_directories(xvfb::ShotsFolder());
    for (const char* value : {"1abc", "4294967297", "0", "17", "", "-1", " 2", "2 "}) {
        SCOPED_TRACE(std::string("CORVANEL_SCALE=\"") + value + "\"");
        const std::string said = xvfb::ShotsFolder() + "/scale-hook-stderr.txt";
        test_support::ChildProcess game;
        ASSERT_TRUE(game.Start(
            {"/bin/sh", "-c", "exec \"$0\" 2>\"$STDERR\"", build_paths::kExe}, build_paths::kRunDir,
            {{"DISPLAY", x.DisplayName()}, {"CORVANEL_VIDEO", "sdl"}, {"CORVANEL_SCALE", value}, {"STDERR", said}},
            &error))
            << error;
        EXPECT_EQ(game.Wait(20000), 2);
        std::ostringstream text;
        text << std::ifstream(said).rdbuf();
        EXPECT_EQ(text.str(),
                  std::string("CORVANEL_SCALE: expected a whole number from 1 to 16, got \"") + value + "\"\n");
    }
}

}  // namespace
