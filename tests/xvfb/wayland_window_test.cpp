// The real-window build under a Wayland compositor with no X server (sway's
// headless backend, as an ordinary user): its window must be mapped, show
// exactly the headless build's title, take typed keys, and end the game
// cleanly when the compositor closes it.
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/headless_pictures.h"
#include "xvfb/wayland_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using test_support::RgbImage;

// The part of `image` at `x`, `y` of `width` x `height` (black off the image).
RgbImage Crop(const RgbImage& image, int x, int y, int width, int height) {
    RgbImage part;
    part.width = width;
    part.height = height;
    part.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            if (x + column < 0 || x + column >= image.width || y + row < 0 || y + row >= image.height) continue;
            const uint8_t* from = &image.rgb[(static_cast<size_t>(y + row) * image.width + x + column) * 3];
            std::copy(from, from + 3, &part.rgb[(static_cast<size_t>(row) * width + column) * 3]);
        }
    }
    return part;
}

std::string ReadFile(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

class WaylandWindow : public ::testing::Test {
protected:
    // Waits until the game's window shows `expected`, unscaled and centred
    // in it as the compositor sized it; returns the pixels that still differ.
    long WaitForPicture(const RgbImage& expected, const std::string& shot, int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        RgbImage seen;
        long differing = -1;
        do {
            xvfb::Place place;
            RgbImage output;
            if (session_.FindWindow("corvanel", &place) && session_.Capture(&output)) {
                seen = Crop(output, place.x + (place.width - expected.width) / 2,
                            place.y + (place.height - expected.height) / 2, expected.width, expected.height);
                differing = test_support::CountDifferingPixels(seen, expected);
            }
            if (differing == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        if (seen.width > 0) test_support::WritePng(xvfb::ShotsFolder() + "/" + shot, seen);
        return differing;
    }

    xvfb::WaylandSession session_;
    test_support::ChildProcess game_;
};

TEST_F(WaylandWindow, MapsShowsTheTitleTakesKeysAndCloses) {
    std::filesystem::create_directories(xvfb::ShotsFolder());
    xvfb::CaptureReferences();
    const RgbImage title = xvfb::Load("ref-title-0.png"), play = xvfb::Load("ref-play.png");
    std::string error;
    ASSERT_TRUE(session_.Start(&error)) << error;
    std::map<std::string, std::string> environment = session_.Environment();
    environment["CORVANEL_VIDEO"] = "sdl";
    environment["CORVANEL_SCALE"] = "1";
    // SDL's Wayland backend keeps its keyboard state (libxkbcommon) and strings
    // of libraries it loads and unloads at exit; their stacks end in unloaded
    // modules that no suppression can name. The X real-window tests check the
    // game's own exit for leaks.
    environment["ASAN_OPTIONS"] = "detect_leaks=0";
    const std::string log = session_.Home() + "/game-stderr.txt";
    ASSERT_TRUE(game_.Start(session_.AsUser({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", build_paths::kExe, log}),
                            build_paths::kRunDir, environment, &error))
        << error;

    // Generous: on a loaded machine the start-up and each look (swaymsg, grim) are slow.
    EXPECT_EQ(WaitForPicture(title, "wayland-title.png", 60000), 0) << "a mapped window showing the title";
    ASSERT_TRUE(session_.TapKey("Return"));
    EXPECT_EQ(WaitForPicture(play, "wayland-play.png", 30000), 0) << "Return, typed, starts play; " << ReadFile(log);
    ASSERT_TRUE(session_.Close("corvanel"));
    EXPECT_EQ(game_.Wait(30000), 0) << ReadFile(log);
}

}  // namespace
