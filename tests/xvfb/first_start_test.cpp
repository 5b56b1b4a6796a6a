// A player's first starts on an X desktop with a home folder as it comes: F12
// pictures go where the desktop keeps pictures, and a full screen saved by an
// earlier run is said, once, when a later run applies it.
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/headless_pictures.h"
#include "xvfb/x_session.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// One X server with a window manager; each run of the game gets a fresh home
// folder and none of this process's XDG folders.
class FirstStart : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(x_.Start(640, 480, &error, xvfb::WindowManager::Openbox)) << error;
        xvfb::CaptureReferences();
        title_ = xvfb::Load("ref-title-0.png");
    }

    // A fresh home folder holding `folders`, with the folder the game is
    // started from, `start`.
    fs::path FreshHome(const std::vector<std::string>& folders) {
        const fs::path home =
            fs::path(xvfb::ShotsFolder()) / ("first-start-" + std::to_string(++runs_) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home);
        fs::create_directories(home / "start");
        for (const std::string& folder : folders) fs::create_directories(home / folder);
        return home;
    }

    // Runs the game with `options` until its window shows the title, then
    // `atTitle`, then Alt+F4; what it said on stderr.
    std::string Play(const fs::path& home, const std::vector<std::string>& options,
                     const std::function<void(const fs::path& said)>& atTitle) {
        const fs::path said = home / "stderr.txt";
        // No XDG folder of this process reaches the game.
        std::vector<std::string> argv{"/usr/bin/env", "-u", "XDG_CONFIG_HOME", "-u", "XDG_PICTURES_DIR"};
        for (const char* word : {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$STDERR\"", build_paths::kExe})
            argv.push_back(word);
        argv.insert(argv.end(), options.begin(), options.end());
        test_support::ChildProcess game;
        std::string error;
        EXPECT_TRUE(game.Start(argv, build_paths::kRunDir,
                               {{"DISPLAY", x_.DisplayName()},
                                {"CORVANEL_VIDEO", "sdl"},
                                {"HOME", home.string()},
                                {"CORVANEL_START_DIR", (home / "start").string()},
                                {"STDERR", said.string()}},
                               &error))
            << error;
        x_.MovePointer(320, 240);
        EXPECT_TRUE(game.WaitUntil([&] { return ShowsTheTitle(); }, 20000, 50)) << "the title came up";
        if (atTitle) atTitle(said);
        x_.AltTap(XK_F4);
        EXPECT_EQ(game.Wait(20000), 0) << "Alt+F4 ends the game with status 0";
        return ReadFile(said);
    }

    bool ShowsTheTitle() {
        test_support::RgbImage seen;
        return x_.Capture(0, 0, title_.width, title_.height, &seen) &&
               test_support::CountDifferingPixels(seen, title_) == 0;
    }

    xvfb::XSession x_;
    test_support::RgbImage title_;
    int runs_ = 0;
};

// F12 with no folder chosen: the one user-dirs.dirs names, else ~/Pictures
// (where the desktop's own tools put pictures), else the start folder.
TEST_F(FirstStart, F12SavesWhereTheDesktopKeepsPictures) {
    const struct {
        const char* what;
        std::vector<std::string> folders;  // in the home folder
        std::string userDirsLine;          // in ~/.config/user-dirs.dirs, when not empty
        std::string expected;              // the picture's folder, in the home folder
    } kCases[] = {
        {"~/Pictures and no user-dirs.dirs", {"Pictures"}, "", "Pictures"},
        {"~/Pictures and user-dirs.dirs naming a missing folder",
         {"Pictures"},
         "XDG_PICTURES_DIR=\"$HOME/Gone\"",
         "Pictures"},
        {"the folder user-dirs.dirs names", {"Pictures", "Shots"}, "XDG_PICTURES_DIR=\"$HOME/Shots\"", "Shots"},
        {"no pictures folder: the start folder", {}, "", "start"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const fs::path home = FreshHome(c.folders);
        if (!c.userDirsLine.empty()) {
            fs::create_directories(home / ".config");
            std::ofstream(home / ".config/user-dirs.dirs") << c.userDirsLine << "\n";
        }
        std::string announced;
        Play(home, {}, [&](const fs::path& said) {
            x_.Tap(XK_F12);
            for (int tries = 0; tries < 200 && announced.empty(); ++tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                const std::string text = ReadFile(said);
                if (text.find('\n') != std::string::npos) announced = text.substr(0, text.find('\n'));
            }
        });
        const std::string prefix = "screenshot: ";
        ASSERT_EQ(announced.rfind(prefix, 0), 0u) << announced;
        const fs::path picture = announced.substr(prefix.size());
        EXPECT_EQ(picture.parent_path(), home / c.expected);
        EXPECT_TRUE(fs::is_regular_file(picture)) << picture;
    }
}

// A full screen saved by an earlier run's F11 is said when it is applied, and
// only then: not when the command line chooses for this run.
TEST_F(FirstStart, SavedFullScreenIsSaidOnce) {
    const std::string kSaid = "full screen, as saved in ~/.config/corvanel/settings; F11 switches back\n";
    const struct {
        const char* what;
        std::string settings;
        std::vector<std::string> options;
        std::string expected;  // on stderr
    } kCases[] = {
        {"saved full screen", "fullscreen = yes\n", {}, kSaid},
        {"--window for this run", "fullscreen = yes\n", {"--window"}, ""},
        {"--fullscreen for this run", "fullscreen = yes\n", {"--fullscreen"}, ""},
        {"a saved window", "fullscreen = no\n", {}, ""},
        {"no settings file", "", {}, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const fs::path home = FreshHome({});
        if (!c.settings.empty()) {
            fs::create_directories(home / ".config/corvanel");
            std::ofstream(home / ".config/corvanel/settings") << c.settings;
        }
        EXPECT_EQ(Play(home, c.options, nullptr), c.expected);
    }
}

}  // namespace
