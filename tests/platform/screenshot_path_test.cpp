// Where the player's screenshots go: the chosen folder, the desktop's
// pictures folder (from the environment or xdg-user-dirs' file) when it
// exists, else the folder the player started from; and names that never
// overwrite an earlier picture.
#ifndef _WIN32

#include "host/screenshot_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// A scratch home with a pictures folder, and the variables the choice reads,
// put back afterwards.
class ScreenshotFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() / ("corvanel-shots-" + std::to_string(::getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_ / "Pics");
        fs::create_directories(home_ / ".config");
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name);
        }
        setenv("HOME", Home().c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        tzset();
        fs::remove_all(home_);
    }
    std::string Home() const { return home_.string(); }
    void UserDirs(const std::string& folder, const std::string& line) {
        fs::create_directories(folder);
        std::ofstream(folder + "/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                  << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                  << line << "\n";
    }

    static constexpr const char* kVariables[] = {"HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME", "CORVANEL_START_DIR",
                                                   "TZ"};
    fs::path home_;
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(ScreenshotFolderTest, ChosenThenPicturesThenStartFolder) {
    const std::string pics = Home() + "/Pics", start = Home() + "/start";
    const struct {
        const char* what;
        std::string chosen, picturesVariable, configHome, userDirsLine, startDir, expected;
    } kCases[] = {
        {"the chosen folder wins", "/chosen", pics, "", "", start, "/chosen"},
        {"the pictures variable", "", pics, "", "", start, pics},
        {"a missing pictures variable falls through", "", Home() + "/none", "", "", start, start},
        {"user-dirs.dirs under $HOME/.config", "", "", "", "XDG_PICTURES_DIR=\"$HOME/Pics\"", start, pics},
        {"user-dirs.dirs under XDG_CONFIG_HOME", "", "", Home() + "/cfg", "XDG_PICTURES_DIR=\"$HOME/Pics\"", start,
         pics},
        {"an absolute path in user-dirs.dirs", "", "", "", "  XDG_PICTURES_DIR=\"" + pics + "\"  ", start, pics},
        {"a missing folder in user-dirs.dirs", "", "", "", "XDG_PICTURES_DIR=\"$HOME/Gone\"", start, start},
        {"an unquoted line is not read", "", "", "", "XDG_PICTURES_DIR=$HOME/Pics", start, start},
        {"no start folder: the working folder", "", "", "", "", "", fs::current_path().string()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        fs::remove(Home() + "/.config/user-dirs.dirs");
        fs::remove_all(Home() + "/cfg");
        const auto set = [](const char* name, const std::string& value) {
            if (value.empty()) {
                unsetenv(name);
            } else {
                setenv(name, value.c_str(), 1);
            }
        };
        set("XDG_PICTURES_DIR", c.picturesVariable);
        set("XDG_CONFIG_HOME", c.configHome);
        set("CORVANEL_START_DIR", c.startDir);
        if (!c.userDirsLine.empty()) UserDirs(c.configHome.empty() ? Home() + "/.config" : c.configHome, c.userDirsLine);
        EXPECT_EQ(plat::host::ScreenshotFolder(c.chosen), c.expected);
    }
}

TEST_F(ScreenshotFolderTest, NamesCarryTheTimeAndNeverRepeat) {
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t when = 1781438645;  // 2026-06-14 12:04:05 UTC
    const std::string folder = Home() + "/Pics";
    const std::string expected[] = {"corvanel-20260614-120405.png", "corvanel-20260614-120405-2.png",
                                    "corvanel-20260614-120405-3.png"};
    for (const std::string& name : expected) {
        const std::string path = plat::host::ScreenshotPath(folder, when);
        EXPECT_EQ(path, folder + "/" + name);
        std::ofstream(path) << "taken";
    }
}

}  // namespace

#endif
