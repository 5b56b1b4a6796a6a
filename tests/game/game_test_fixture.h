// Shared set-up of the game's tests: a fresh platform per test, the working
// directory the game loads its bitmaps from, and a check that every scenario
// gives back what it took from the platform.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <corvanel/platform_test.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "support/build_paths.h"
#include "support/game_bitmaps.h"

namespace game_test {

// Changes the working directory for the lifetime of the object.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(previous_); }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

// A temporary folder with copies of the run folder's bitmaps, less some.
class BitmapFolder {
public:
    explicit BitmapFolder(const std::vector<std::string>& omitted = {});
    ~BitmapFolder();
    BitmapFolder(const BitmapFolder&) = delete;
    BitmapFolder& operator=(const BitmapFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// All ten names: what a folder without any bitmap omits.
inline std::vector<std::string> AllBitmaps() {
    return {std::begin(test_support::kGameBitmaps), std::end(test_support::kGameBitmaps)};
}

inline BitmapFolder::BitmapFolder(const std::vector<std::string>& omitted) {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvanel-game-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    for (const char* name : test_support::kGameBitmaps) {
        bool skip = false;
        for (const std::string& o : omitted) skip = skip || o == name;
        if (!skip) std::filesystem::copy_file(std::filesystem::path(build_paths::kRunDir) / name, path_ / name);
    }
}

inline BitmapFolder::~BitmapFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// Every test starts on a fresh platform and must end holding nothing of it.
// Registered window classes are not counted: the program never unregisters
// them, the process's end does.
class GameTest : public ::testing::Test {
protected:
    // The headless host's input script. Once it is done, the host closes the
    // program the first time the message loop waits.
    virtual std::string HostScript() const { return ""; }

    void SetUp() override { plat::testing::ResetPlatform(HostScript()); }

    void TearDown() override {
        const plat::testing::LiveObjects live = plat::testing::CountLiveObjects();
        EXPECT_EQ(live.windows, 0);
        EXPECT_EQ(live.deviceContexts, 0);
        EXPECT_EQ(live.gdiObjects, 0);
        EXPECT_EQ(live.directDrawObjects, 0);
        EXPECT_EQ(live.timers, 0);
    }
};

// A host script that keeps the program open for ten minutes of its clock,
// for tests that wait in the message loop or need every paint delivered.
inline const std::string kHostKeepsOpen = "600000 close\n";

// A plain top-level window for tests that need a handle but no game window.
inline HWND CreatePlainWindow(int width = 640, int height = 480) {
    static const char* const kClass = "GameTestPlainWin";
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(WNDCLASSEXA);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = kClass;
    ::RegisterClassExA(&wc);  // already registered after the first test: harmless
    return ::CreateWindowExA(0, kClass, "test", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                             nullptr);
}

}  // namespace game_test
