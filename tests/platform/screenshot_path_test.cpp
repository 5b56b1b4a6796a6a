// The player's screenshots: where they go (the chosen folder, the desktop's
// pictures folder, from the environment or xdg-user-dirs' file, when it
// exists, else the folder the player started from), names that never
// overwrite an earlier picture, and pictures saved whole or not at all.
#ifndef _WIN32

#include "core/pixels.h"
#include "core/png_file.h"
#include "session/screenshot_path.h"
#include "support/tmpfs_mount.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <time.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A scratch home with a pictures folder, and the variables the choice reads,
// put back afterwards.
class ScreenshotFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test processes that run at the same time out of each other's
        // folders, and whatever an earlier process with the same number left is removed first.
        home_ = fs::temp_directory_path() / ("corvanel-shots-" + std::to_string(::getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_ / "Pics");
        fs::create_directories(home_ / ".config");
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            // An unset variable is kept apart from an empty one, so that TearDown can unset it
            // again instead of setting it to nothing.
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
        // The C library keeps the time zone it has read, so putting TZ back takes effect for
        // certain only after this call.
        tzset();
        fs::remove_all(home_);
    }
    std::string Home() const { return home_.string(); }
    // Writes the file with a comment and another folder's entry ahead of the given line, so the
    // reader has to search for the pictures entry rather than take the first line. The line goes
    // in exactly as given, with its quotes and spaces.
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
        // A launcher that cannot tell its folder passes no full path: no folder,
        // rather than the game's own.
        {"a start folder not known", "", "", "", "", "not/a/full/path", ""},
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
        if (!c.userDirsLine.empty())
            UserDirs(c.configHome.empty() ? Home() + "/.config" : c.configHome, c.userDirsLine);
        EXPECT_EQ(plat::session::ScreenshotFolder(c.chosen), c.expected);
    }
}

TEST_F(ScreenshotFolderTest, NamesCarryTheTimeAndANumberAfterTheFirst) {
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t when = 1781438645;  // 2026-06-14 12:04:05 UTC
    const std::string folder = Home() + "/Pics";
    const struct {
        int number;
        const char* name;
    } cases[] = {{1, "corvanel-20260614-120405.png"},
                 {2, "corvanel-20260614-120405-2.png"},
                 {3, "corvanel-20260614-120405-3.png"}};
    for (const auto& c : cases) EXPECT_EQ(plat::session::ScreenshotPath(folder, when, c.number), folder + "/" + c.name);
}

// Pixels no compressor can shrink, so that a picture's file is as large as
// its pixels.
plat::PixelStorage Noise(int width, int height) {
    plat::PixelStorage pixels(plat::PixelFormat::Xrgb8888, width, height);
    const plat::PixelView view = pixels.View(nullptr);
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            plat::WritePixel(view, x, y, state >> 8);
        }
    }
    return pixels;
}

std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ignored;
    // With the error code the iterator does not throw for a folder that is missing; it gives an
    // empty set, which is what the missing folder case expects. A file called filler is not
    // counted.
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        if (entry.path().filename() != "filler") names.insert(entry.path().filename());
    }
    return names;
}

// A picture is whole or absent: written beside its name, flushed, renamed;
// a failure gives its reason and leaves nothing. The nearly full disk takes
// all but the end of the picture, which only the last flush finds missing.
TEST(ScreenshotWrite, WholeOrAbsentWithTheReason) {
    enum class Disk { kRoomy, kNearlyFull, kFull, kMissingFolder };
    const struct {
        const char* what;
        Disk disk;
        int width, height;   // about 41.5 KB of PNG for a 40 KiB disk
        const char* reason;  // empty when it saves
    } cases[] = {
        {"room to spare", Disk::kRoomy, 120, 115, ""},
        {"a nearly full disk", Disk::kNearlyFull, 120, 115, "No space left on device"},
        {"a full disk", Disk::kFull, 120, 115, "No space left on device"},
        {"a missing folder", Disk::kMissingFolder, 120, 115, "No such file or directory"},
    };
    std::string pattern = (fs::temp_directory_path() / "corvanel-png-XXXXXX").string();
    const fs::path base = ::mkdtemp(pattern.data());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = base / std::to_string(static_cast<int>(c.disk));
        std::unique_ptr<test_support::TmpfsMount> disk;
        if (c.disk == Disk::kNearlyFull || c.disk == Disk::kFull) {
            disk = std::make_unique<test_support::TmpfsMount>(folder, "size=40k");
            if (!disk->Mounted()) {
                std::printf("%s: skipped: %s\n", c.what, disk->Why().c_str());
                continue;
            }
            if (c.disk == Disk::kFull) disk->Fill();
        } else if (c.disk == Disk::kRoomy) {
            fs::create_directories(folder);
        }
        const std::string path = (folder / "corvanel-20260614-120405.png").string();
        const plat::PixelStorage pixels = Noise(c.width, c.height);
        const plat::PixelView view = pixels.View(nullptr);
        std::string error;
        const bool saved = plat::WritePng(path, view, view.Bounds(), &error);
        EXPECT_EQ(saved, !*c.reason);
        EXPECT_EQ(error, *c.reason ? "cannot write " + path + " (" + c.reason + ")" : "");
        EXPECT_EQ(FilesIn(folder),
                  saved ? std::set<std::string>{"corvanel-20260614-120405.png"} : std::set<std::string>{});
        if (saved) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
            image.format = PNG_FORMAT_RGB;
            std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
            EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
            EXPECT_EQ(image.width, static_cast<png_uint_32>(c.width));
            const COLORREF last = plat::DecodePixel(view, plat::ReadPixel(view, c.width - 1, c.height - 1));
            EXPECT_EQ(rgb[rgb.size() - 3], GetRValue(last));
            EXPECT_EQ(rgb[rgb.size() - 1], GetBValue(last));
        }
    }
    fs::remove_all(base);
}

// One colour over the whole picture.
plat::PixelStorage Plain(uint32_t colour) {
    plat::PixelStorage pixels(plat::PixelFormat::Xrgb8888, 64, 48);
    const plat::PixelView view = pixels.View(nullptr);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) plat::WritePixel(view, x, y, colour);
    }
    return pixels;
}

// The colour of a saved picture's last pixel, or -1 when it does not read whole.
long LastPixel(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return -1;
    const size_t last = rgb.size() - 3;
    return (long{rgb[last]} << 16) | (long{rgb[last + 1]} << 8) | rgb[last + 2];
}

// A saved picture never replaces another: two games saving in the same second
// into one folder each keep every picture, under names -2, -3... that were
// free when the picture was put in place, each whole with its own pixels.
TEST(ScreenshotWrite, NoPictureReplacesAnother) {
    const struct {
        const char* what;
        std::vector<std::string> before;  // names already in the folder
        int games, shots;                 // games saving at once, each this many times
    } cases[] = {
        {"an empty folder", {}, 1, 1},
        {"names already taken stay as they are", {"shot.png", "shot-2.png"}, 1, 2},
        {"two games in the same second, three times", {}, 2, 3},
        {"eight games at once", {}, 8, 2},
    };
    std::string pattern = (fs::temp_directory_path() / "corvanel-shots-XXXXXX").string();
    const fs::path base = ::mkdtemp(pattern.data());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = base / c.what;
        fs::create_directories(folder);
        for (const std::string& name : c.before) std::ofstream(folder / name) << "kept";
        const auto nameFor = [&](int number) {
            return (folder / (number == 1 ? "shot.png" : "shot-" + std::to_string(number) + ".png")).string();
        };
        std::vector<std::map<std::string, long>> saved(c.games);  // name -> colour, per game
        for (int shot = 0; shot < c.shots; ++shot) {
            std::atomic<int> waiting{c.games};
            std::vector<std::thread> games;
            for (int game = 0; game < c.games; ++game) {
                games.emplace_back([&, game] {
                    const long colour = 0x100000L * (game + 1) + shot + 1;
                    const plat::PixelStorage pixels = Plain(static_cast<uint32_t>(colour));
                    const plat::PixelView view = pixels.View(nullptr);
                    // All at once: each game's F12 in the same instant.
                    for (--waiting; waiting > 0;) std::this_thread::yield();
                    std::string path, error;
                    EXPECT_TRUE(plat::WriteNewPng(nameFor, view, view.Bounds(), &path, &error)) << error;
                    saved[game][path] = colour;
                });
            }
            for (std::thread& game : games) game.join();
        }
        std::map<std::string, long> all;
        for (const auto& game : saved) all.insert(game.begin(), game.end());
        const size_t pictures = static_cast<size_t>(c.games * c.shots);
        EXPECT_EQ(all.size(), pictures);  // as many names said as pictures taken
        std::set<std::string> expected(c.before.begin(), c.before.end());
        for (size_t n = 1; n <= c.before.size() + pictures; ++n) expected.insert(fs::path(nameFor(n)).filename());
        EXPECT_EQ(FilesIn(folder), expected);  // nothing lost, no temporary left
        for (const std::string& name : c.before) {
            std::ifstream in(folder / name);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept") << name;
        }
        for (const auto& [path, colour] : all) EXPECT_EQ(LastPixel(path), colour) << path;
    }
    fs::remove_all(base);
}

}  // namespace

#endif
