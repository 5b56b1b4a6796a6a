// The real-window build under a Wayland compositor with no X server (sway's
// headless backend, as an ordinary user): the same tour as under X. Its
// window must be mapped and show exactly the headless build's pictures, take
// typed keys, switch to full screen and back, save F12 pictures, stay sharp
// on an output of scale 2, and end the game cleanly when the compositor
// closes it.
#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/compositor_game.h"
#include "xvfb/headless_pictures.h"
#include "xvfb/wayland_session.h"
#include "xvfb/x_picture_wait.h"
#include "xvfb/x_session.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

using test_support::RgbImage;
using xvfb::FullScreen;
using xvfb::Load;
using xvfb::ReadFile;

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

// Where a picture is looked for on the output.
enum class Where {
    InWindow,    // centred in the game's window, as the compositor sized it
    WholeOutput  // the output itself, as full screen covers it
};

class WaylandWindow : public ::testing::Test {
protected:
    static constexpr const char* kAppId = "corvanel";

    void SetUp() override {
        std::filesystem::create_directories(xvfb::ShotsFolder());
        xvfb::CaptureReferences();
        std::string error;
        ASSERT_TRUE(session_.Start(&error)) << error;
    }

    // An output of `width` x `height` pixels at `scale`; the game's window
    // floats at the size it asks for, as on a stacking desktop, rather than
    // being tiled.
    void Output(int width, int height, const std::string& scale, bool floating) {
        // Asked again until it takes: a compositor just started may not have its output yet.
        const std::string output =
            "output HEADLESS-1 mode " + std::to_string(width) + "x" + std::to_string(height) + " scale " + scale;
        bool set = session_.Command(output);
        for (int tries = 0; tries < 100 && !set; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            set = session_.Command(output);
        }
        ASSERT_TRUE(set) << output;
        if (floating) {
            ASSERT_TRUE(session_.Command(std::string("for_window [app_id=") + kAppId + "] floating enable"));
        }
        scale_ = std::stod(scale);
        session_.SetCaptureScale(scale);
    }

    void StartGame(std::map<std::string, std::string> more = {}) {
        std::map<std::string, std::string> environment = session_.Environment();
        // The session's own choice: the game's Wayland backend.
        environment["CORVANEL_SCALE"] = "1";
        // An empty value leaves the variable out.
        for (const auto& [name, value] : more) {
            if (value.empty() && name != "DISPLAY") {
                environment.erase(name);
            } else {
                environment[name] = value;
            }
        }
        // The game runs as the session's user, from copies that user can read.
        if (environment.count("CORVANEL_INPUT")) {
            environment["CORVANEL_INPUT"] = session_.Staged(environment["CORVANEL_INPUT"]);
        }
        std::string error;
        ASSERT_TRUE(xvfb::StartGameIn(session_, environment, Stderr(), &game_, &error)) << error;
    }

    std::string Stderr() const { return session_.Home() + "/game-stderr.txt"; }

    // Waits until the output shows `expected` where it should be; returns the
    // pixels that still differ. Generous: on a loaded machine the start-up
    // and each look (swaymsg, grim) are slow.
    long WaitForPicture(const RgbImage& expected, const std::string& shot, Where where = Where::InWindow,
                        int timeoutMs = 30000) {
        return WaitUntil(expected, shot, where, timeoutMs, [](long differing) { return differing == 0; });
    }

    // Looks until `enough` holds for the pixels that differ from `expected`
    // (-1: no window) or the time is up; the last count.
    template <typename Enough>
    long WaitUntil(const RgbImage& expected, const std::string& shot, Where where, int timeoutMs,
                   const Enough& enough) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        RgbImage seen;
        long differing = -1;
        do {
            xvfb::Place place;
            RgbImage shown;
            differing = -1;
            // grim captures in the output's pixels; sway's tree is in its logical units.
            const bool mapped = session_.FindWindow(kAppId, &place);
            if (mapped && where == Where::WholeOutput) {
                if (session_.Capture(&seen)) differing = test_support::CountDifferingPixels(seen, expected);
            } else if (mapped && scale_ != std::floor(scale_)) {
                // A part of the output at a fractional scale starts between
                // its pixels, which grim would resample: the whole output.
                // The compositor rounds the window's place to a pixel its own
                // way: the best of the pixels around.
                if (session_.Capture(&shown)) {
                    const int x = static_cast<int>(std::lround(place.x * scale_)) +
                                  (static_cast<int>(std::lround(place.width * scale_)) - expected.width) / 2,
                              y = static_cast<int>(std::lround(place.y * scale_)) +
                                  (static_cast<int>(std::lround(place.height * scale_)) - expected.height) / 2;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            RgbImage part = Crop(shown, x + dx, y + dy, expected.width, expected.height);
                            const long count = test_support::CountDifferingPixels(part, expected);
                            if (differing < 0 || count < differing) {
                                differing = count;
                                seen = std::move(part);
                            }
                        }
                    }
                }
            } else if (mapped && session_.CaptureArea(place, &shown)) {
                const int scale = static_cast<int>(scale_);
                seen = Crop(shown, (place.width * scale - expected.width) / 2,
                            (place.height * scale - expected.height) / 2, expected.width, expected.height);
                differing = test_support::CountDifferingPixels(seen, expected);
            }
            if (enough(differing)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        if (seen.width > 0) test_support::WritePng(xvfb::ShotsFolder() + "/wayland-" + shot, seen);
        return differing;
    }

    // The game has ended, with status 0, after the compositor closed its window.
    void CloseFromTheCompositor() {
        ASSERT_TRUE(session_.Close(kAppId));
        EXPECT_EQ(game_.Wait(30000), 0) << ReadFile(Stderr());
    }

    xvfb::WaylandSession session_;
    test_support::ChildProcess game_;
    double scale_ = 1;  // of the output, 1280 x 720 unless told
};

// Tiled, as sway places a window by default: the picture unscaled in the
// middle of the tile.
TEST_F(WaylandWindow, TourOfTheScreensMatchesTheHeadlessPictures) {
    const RgbImage title0 = Load("ref-title-0.png"), title1 = Load("ref-title-1.png"), play = Load("ref-play.png");
    StartGame();
    EXPECT_EQ(WaitForPicture(title0, "title-0.png", Where::InWindow, 60000), 0) << "a mapped window showing the title";
    ASSERT_TRUE(session_.TapKey("Down"));
    EXPECT_EQ(WaitForPicture(title1, "title-1.png"), 0) << "Down moves the highlight";
    ASSERT_TRUE(session_.TapKey("Up"));
    EXPECT_EQ(WaitForPicture(title0, "title-0-again.png"), 0);
    ASSERT_TRUE(session_.TapKey("Return"));
    EXPECT_EQ(WaitForPicture(play, "play.png"), 0) << "Return starts play; " << ReadFile(Stderr());
    // Held, Up makes them jump again and again: however slow each look, one
    // sees them in the air. Let go, they land as they do headless.
    const std::string landed = xvfb::ShotsFolder() + "/reference-landing.txt";
    std::ofstream(landed) << "100 tap Return\n300 down Up\n420 up Up\n2000 capture " << xvfb::ShotsFolder()
                          << "/ref-landed.png\n";
    ASSERT_EQ(xvfb::RunHeadless(landed), 0);
    test_support::ChildProcess holding;
    std::string error;
    ASSERT_TRUE(holding.Start(session_.AsUser({"/usr/bin/wtype", "-P", "Up", "-s", "3000", "-p", "Up"}),
                              session_.Home(), session_.Environment(), &error))
        << error;
    EXPECT_GT(WaitUntil(play, "jump.png", Where::InWindow, 30000, [](long differing) { return differing > 1000; }),
              1000)
        << "holding Up makes them rise";
    EXPECT_EQ(holding.Wait(60000), 0);
    EXPECT_EQ(WaitForPicture(Load("ref-landed.png"), "landed.png"), 0) << "landed on the ground, as headless";
    ASSERT_TRUE(session_.TapKey("Escape"));
    EXPECT_EQ(WaitForPicture(title0, "title-after-escape.png"), 0) << "Escape returns to the title";
    CloseFromTheCompositor();
}

// A script replayed in the window (it ticks the game's timer itself, so the
// machine's speed does not matter): the window shows, at rest after a walk,
// what the headless run captures at the same point.
TEST_F(WaylandWindow, WalkShowsWhatTheHeadlessRunShows) {
    const std::string shots = xvfb::ShotsFolder();
    const auto script = [&](const std::string& prefix, int lastMs) {
        std::map<int, std::string> lines{{600, "tap Return"},
                                         {1000, "down Right"},
                                         {1300, "up Right"},
                                         {1700, "capture " + shots + "/" + prefix + "-walked.png"}};
        for (int ms = 632; ms < 1700; ms += 32) lines.emplace(ms, "tick");
        // The window's run lasts until the compositor closes it.
        lines.emplace(lastMs, "capture " + shots + "/" + prefix + "-end.png");
        const std::string path = shots + "/" + prefix + "-walk.txt";
        std::ofstream file(path);
        for (const auto& [ms, line] : lines) file << ms << " " << line << "\n";
        return path;
    };
    ASSERT_EQ(xvfb::RunHeadless(script("headless", 1800)), 0);
    StartGame({{"CORVANEL_INPUT", script("wayland", 600000)}});
    EXPECT_EQ(WaitForPicture(Load("headless-walked.png"), "walked.png", Where::InWindow, 60000), 0);
    CloseFromTheCompositor();
}

// On a stacking desktop's terms (the window floats at its own size): F11 and
// Alt+Enter ask the compositor for full screen, which shows the picture
// scaled by the largest whole number that fits the output, centred on black;
// each asks back. The game sees neither key (Alt+Enter's Enter would start
// play).
TEST_F(WaylandWindow, F11AndAltEnterSwitchFullScreenAndBack) {
    Output(1920, 1080, "1", true);
    const RgbImage title = Load("ref-title-0.png"), play = Load("ref-play.png");
    StartGame();
    ASSERT_EQ(WaitForPicture(title, "fs-title.png", Where::InWindow, 60000), 0);
    const struct {
        const char* name;
        std::vector<std::string> keys;
    } kToggles[] = {
        {"Alt+Enter", {"-M", "alt", "-k", "Return", "-m", "alt"}},
        {"F11", {"-k", "F11"}},
    };
    for (const auto& toggle : kToggles) {
        SCOPED_TRACE(toggle.name);
        ASSERT_TRUE(session_.Type(toggle.keys));
        EXPECT_EQ(WaitForPicture(FullScreen(title, 1920, 1080), "fs-title-full.png", Where::WholeOutput), 0)
            << "the title, scaled by 2 and centred";
        xvfb::Place place;
        EXPECT_TRUE(session_.FindWindow(kAppId, &place) && place.width == 1920 && place.height == 1080);
        ASSERT_TRUE(session_.Type(toggle.keys));
        EXPECT_EQ(WaitForPicture(title, "fs-title-back.png"), 0) << "back in the window, at its scale";
        EXPECT_TRUE(session_.FindWindow(kAppId, &place) && place.width == 640 && place.height == 480)
            << place.width << "x" << place.height;
    }
    ASSERT_TRUE(session_.TapKey("Return"));
    ASSERT_EQ(WaitForPicture(play, "fs-play.png"), 0);
    ASSERT_TRUE(session_.TapKey("F11"));
    EXPECT_EQ(WaitForPicture(FullScreen(play, 1920, 1080), "fs-play-full.png", Where::WholeOutput), 0);
    CloseFromTheCompositor();
}

// F12 saves the game's picture, whole and unscaled, and the game goes on.
TEST_F(WaylandWindow, F12SavesTheGamesPicture) {
    const std::string pictures = session_.Home() + "/pictures";
    ASSERT_TRUE(std::filesystem::create_directories(pictures));
    std::filesystem::permissions(pictures, std::filesystem::perms::all);  // the session's user writes there
    const RgbImage play = Load("ref-play.png");
    StartGame({{"XDG_PICTURES_DIR", pictures}});
    ASSERT_EQ(WaitForPicture(Load("ref-title-0.png"), "shot-title.png", Where::InWindow, 60000), 0);
    ASSERT_TRUE(session_.TapKey("Return"));
    ASSERT_EQ(WaitForPicture(play, "shot-play.png"), 0);
    ASSERT_TRUE(session_.TapKey("F12"));
    ASSERT_NO_FATAL_FAILURE(xvfb::ExpectPictureSaved(Stderr(), pictures, play));
    ASSERT_TRUE(session_.TapKey("Escape"));
    EXPECT_EQ(WaitForPicture(Load("ref-title-0.png"), "shot-title-after.png"), 0) << "the game saw no F12";
    CloseFromTheCompositor();
}

// On a high-density output (scale 2, as a 2560 x 1440 screen is usually set)
// the window's buffer has the output's pixels, and the picture is enlarged
// in those by a whole number: each of its pixels an exact block, never a
// buffer of the window's size enlarged by the compositor. In full screen the
// largest whole scale that fits 2560 x 1440 pixels is 3, which a picture
// placed in the output's logical 1280 x 720 would never reach.
TEST_F(WaylandWindow, HighDensityOutputScalesInItsOwnPixels) {
    Output(2560, 1440, "2", true);
    const RgbImage title = Load("ref-title-0.png");
    StartGame();
    EXPECT_EQ(WaitForPicture(xvfb::Enlarged(title, 2), "hidpi-window.png", Where::InWindow, 60000), 0)
        << "a window of 640 x 480 on the output's scale: the picture doubled";
    ASSERT_TRUE(session_.TapKey("F11"));
    EXPECT_EQ(WaitForPicture(FullScreen(title, 2560, 1440), "hidpi-full.png", Where::WholeOutput), 0)
        << "full screen: scaled by 3 in the output's pixels, centred";
    CloseFromTheCompositor();
}

// At each scale a desktop is set to, whole or fractional, the picture is the
// largest whole number of the output's own pixels per game pixel at which
// the window fits the output (the window's size left to the game), then at
// which the picture fits the output in full screen: exact blocks, never cut
// to the output's logical size, never resampled by the compositor.
TEST_F(WaylandWindow, EveryOutputScaleShowsExactBlocks) {
    const RgbImage title = Load("ref-title-0.png");
    const struct {
        int width, height;
        const char* scale;
        int windowBlock;
    } kOutputs[] = {
        {1280, 720, "1", 1},
        {1280, 720, "2", 1},  // a logical 640 x 360: the window must not be cut to it
        {1920, 1080, "1.5", 2},
    };
    for (const auto& output : kOutputs) {
        SCOPED_TRACE(std::string("scale ") + output.scale);
        Output(output.width, output.height, output.scale, true);
        StartGame({{"CORVANEL_SCALE", ""}});
        const std::string name = std::string("scale-") + output.scale;
        EXPECT_EQ(
            WaitForPicture(xvfb::Enlarged(title, output.windowBlock), name + "-window.png", Where::InWindow, 60000), 0);
        ASSERT_TRUE(session_.TapKey("F11"));
        EXPECT_EQ(
            WaitForPicture(FullScreen(title, output.width, output.height), name + "-full.png", Where::WholeOutput), 0);
        ASSERT_TRUE(session_.TapKey("F11"));
        EXPECT_EQ(WaitForPicture(xvfb::Enlarged(title, output.windowBlock), name + "-back.png"), 0);
        CloseFromTheCompositor();
    }
}

// The desktop's scale or size changed while the game plays: the picture is
// laid out again at the new one, whole. (grim resamples an output whose
// logical size is not a whole number, as 2560 at 1.5 would be.)
TEST_F(WaylandWindow, ScaleChangedMidPlayLaysThePictureOutAgain) {
    Output(2560, 1440, "1", true);
    const RgbImage play = Load("ref-play.png");
    StartGame();
    ASSERT_EQ(WaitForPicture(Load("ref-title-0.png"), "rescale-title.png", Where::InWindow, 60000), 0);
    ASSERT_TRUE(session_.TapKey("Return"));
    ASSERT_EQ(WaitForPicture(play, "rescale-play.png"), 0);
    const struct {
        int width, height;
        const char* scale;
        int block;
    } kChanges[] = {{2560, 1440, "2", 2}, {1920, 1080, "1.5", 2}, {1920, 1080, "1", 1}};
    for (const auto& change : kChanges) {
        SCOPED_TRACE(std::string("to scale ") + change.scale);
        Output(change.width, change.height, change.scale, false);
        // sway keeps a floating window where it was in logical units, which
        // may now lie off the output; and at 1.5 a place between two pixels
        // is resampled. Without sway's frame, at a place that is a whole
        // number of pixels at every scale.
        ASSERT_TRUE(session_.Command(std::string("[app_id=") + kAppId + "] border none"));
        ASSERT_TRUE(session_.Command(std::string("[app_id=") + kAppId + "] move absolute position 50 50"));
        EXPECT_EQ(WaitForPicture(xvfb::Enlarged(play, change.block), std::string("rescale-") + change.scale + ".png"),
                  0);
    }
    CloseFromTheCompositor();
}

// Alt+F4 closes the game as on X: status 0, and the game never saw the F4.
TEST_F(WaylandWindow, AltF4EndsTheGame) {
    StartGame();
    ASSERT_EQ(WaitForPicture(Load("ref-title-0.png"), "altf4-title.png", Where::InWindow, 60000), 0);
    ASSERT_TRUE(session_.Type({"-M", "alt", "-k", "F4", "-m", "alt"}));
    EXPECT_EQ(game_.Wait(30000), 0) << ReadFile(Stderr());
}

// A key held auto-repeats at the rate the compositor gives (sway's own: 25
// a second after 600 ms), each repeat one event for the game, and goes up
// once.
TEST_F(WaylandWindow, AHeldKeyRepeatsAtTheCompositorsRate) {
    const std::string recording = session_.Home() + "/recording.txt";
    StartGame({{"CORVANEL_RECORD", recording}});
    ASSERT_EQ(WaitForPicture(Load("ref-title-0.png"), "repeat-title.png", Where::InWindow, 60000), 0);
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(session_.Type({"-P", "Right", "-s", "2000", "-p", "Right"}));
    const auto heldMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
    CloseFromTheCompositor();
    const std::string recorded = ReadFile(recording);
    const auto count = [&](const std::string& event) {
        size_t n = 0;
        for (size_t at = recorded.find(event); at != std::string::npos; at = recorded.find(event, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(" down Right\n"), 1u) << recorded;
    EXPECT_EQ(count(" up Right\n"), 1u) << recorded;
    // 1.4 s of repeats at 25 a second at least, and never more than the
    // hold, however long a slow machine made it, had room for.
    EXPECT_GE(count(" repeat Right\n"), 20u) << recorded;
    EXPECT_LE(count(" repeat Right\n"), static_cast<size_t>(heldMs / 40 + 2)) << recorded;
}

// The compositor gone mid-play (crashed, or the session ended under the
// game): one line and status 1, as on X, and a recording that replays
// what was played, with no close the player never gave.
TEST_F(WaylandWindow, CompositorGoneEndsWithOneLineAndStatusOne) {
    const std::string recording = session_.Home() + "/recording.txt";
    StartGame({{"CORVANEL_RECORD", recording}});
    ASSERT_EQ(WaitForPicture(Load("ref-title-0.png"), "gone-title.png", Where::InWindow, 60000), 0);
    ASSERT_TRUE(session_.TapKey("Return"));
    ASSERT_EQ(WaitForPicture(Load("ref-play.png"), "gone-play.png"), 0);
    session_.KillCompositor();
    xvfb::ExpectDisplayLost(game_, Stderr());
    xvfb::ExpectRecordingOfPlay(recording);
}

// Where a Wayland desktop also offers X (Xwayland, as every GNOME and KDE
// session does), the game opens on Wayland, where a scaled desktop cannot
// blur it; CORVANEL_VIDEO=sdl or SDL_VIDEODRIVER=x11 keeps X.
TEST_F(WaylandWindow, BothSessionsOfferedOpensOnWaylandUnlessXIsAskedFor) {
    xvfb::XSession x;
    std::string error;
    ASSERT_TRUE(x.Start(640, 480, &error)) << error;
    const RgbImage title = Load("ref-title-0.png");
    const struct {
        const char* name;
        std::map<std::string, std::string> environment;
        bool onX;
    } kChoices[] = {
        {"the session's choice", {}, false},
        {"CORVANEL_VIDEO=sdl", {{"CORVANEL_VIDEO", "sdl"}}, true},
        {"SDL_VIDEODRIVER=x11", {{"SDL_VIDEODRIVER", "x11"}}, true},
    };
    for (const auto& choice : kChoices) {
        SCOPED_TRACE(choice.name);
        std::map<std::string, std::string> environment = choice.environment;
        environment["DISPLAY"] = x.DisplayName();
        StartGame(environment);
        xvfb::Place place;
        if (choice.onX) {
            EXPECT_EQ(xvfb::WaitForPicture(x, title, xvfb::ShotsFolder() + "/wayland-x-title.png", 60000), 0)
                << "the title on X";
            EXPECT_FALSE(session_.FindWindow(kAppId, &place)) << "no window under Wayland";
            ASSERT_TRUE(x.RequestClose(x.FindWindow("Corvanel")));
            EXPECT_EQ(game_.Wait(30000), 0) << ReadFile(Stderr());
        } else {
            EXPECT_EQ(WaitForPicture(title, "both-title.png", Where::InWindow, 60000), 0) << "the title on Wayland";
            EXPECT_EQ(x.FindWindow("Corvanel"), 0u) << "no window on X";
            CloseFromTheCompositor();
        }
    }
}

// A compositor that takes the connection and never answers (hung, or
// stopped): the game does not wait for it without end. With no X display
// beside it, one line and status 2 once it has waited 10 s.
TEST(WaylandHungCompositor, IsNotWaitedForWithoutEnd) {
    char folder[] = "/tmp/corvanel-hung-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string runtime = folder, socketPath = runtime + "/hung-0";
    // Listening, so a connection is taken, and never accepted, so nothing is read.
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listening, 4), 0);
    test_support::ChildProcess game;
    std::string error;
    const std::string err = runtime + "/stderr.txt";
    ASSERT_TRUE(game.Start({"/bin/sh", "-c", "exec \"$0\" 2>\"$1\"", build_paths::kExe, err}, build_paths::kRunDir,
                           {{"XDG_RUNTIME_DIR", runtime},
                            {"WAYLAND_DISPLAY", "hung-0"},
                            {"DISPLAY", ""},
                            {"XDG_CONFIG_HOME", runtime + "/config"}},
                           &error))
        << error;
    EXPECT_EQ(game.Wait(60000), 2);
    EXPECT_EQ(ReadFile(err), "no display: the compositor did not answer in 10 s\n");
    close(listening);
    std::filesystem::remove_all(runtime);
}

}  // namespace
