// The player's settings file: where it lives, reading it whatever state it is
// in, saving it whole or not at all, and what the shell keeps in it.
#include "core/player_options.h"
#include "shell/launch.h"
#include "shell/settings_file.h"
#include "support/ordinary_user.h"
#include "support/tmpfs_mount.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plat::shell::Settings;
using plat::shell::SettingsFile;

// Gives each test a temporary folder of its own with the settings path two levels below it. The
// subfolder is not made in advance, so a test can watch the first save make it; Write makes it for
// tests that start from a file. Load and Read show the two sides of a SettingsFile, what the game
// understood and what bytes are on disk, and FilesInFolder shows whether a save left anything
// beside the file.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X's within this string, so it cannot be const.
        std::string pattern = (fs::temp_directory_path() / "corvanel-settings-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        path_ = (folder_ / "corvanel" / "settings").string();
    }
    void TearDown() override {
        std::error_code ignored;
        // Some tests take write permission off the subfolder, and without it an ordinary user
        // could not delete what is inside. Errors are ignored because a test may never have made
        // the subfolder.
        fs::permissions(folder_ / "corvanel", fs::perms::owner_all, ignored);
        fs::remove_all(folder_, ignored);
    }
    void Write(const std::string& text) {
        fs::create_directories(folder_ / "corvanel");
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the caller goes on. A file already there is cut to nothing and refilled, keeping its
        // inode and mode.
        std::ofstream(path_) << text;
    }
    std::string Read() const {
        // A missing file reads as an empty string here, just as an empty one does.
        std::ifstream in(path_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> Load(SettingsFile* file) {
        // A new list for each call, so that complaints of an earlier load never mix with these.
        std::vector<std::string> complaints;
        file->Load(&complaints);
        return complaints;
    }
    // A set, as a directory is listed in no particular order. The iterator throws when the
    // subfolder does not exist, so call this after something has made it.
    std::set<std::string> FilesInFolder() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_ / "corvanel")) names.insert(entry.path().filename());
        return names;
    }

    fs::path folder_;
    std::string path_;
};

// A relative XDG_CONFIG_HOME is passed over, as the XDG base directory specification asks, and the
// home folder's .config is used. An absolute one is enough by itself, even with no home known.
TEST(SettingsPath, ConfigFolderElseTheHomesDotConfig) {
    struct Case {
        const char* xdgConfigHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/xdg", "/home/p", "/xdg/corvanel/settings"},
        {nullptr, "/home/p", "/home/p/.config/corvanel/settings"},
        {"", "/home/p", "/home/p/.config/corvanel/settings"},
        {"relative/config", "/home/p", "/home/p/.config/corvanel/settings"},
        {nullptr, nullptr, ""},
        {"/xdg", nullptr, "/xdg/corvanel/settings"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::shell::SettingsPath(c.xdgConfigHome, c.home), c.expected)
            << (c.xdgConfigHome ? c.xdgConfigHome : "(unset)");
    }
}

TEST_F(SettingsTest, SavedValuesReadBackAndTheFolderIsMadeOnTheFirstSave) {
    SettingsFile file(path_);
    EXPECT_TRUE(Load(&file).empty());  // missing: defaults, not a word
    EXPECT_EQ(file.Values(), Settings{});
    // Loading alone must not make the folder; that waits for a save.
    EXPECT_FALSE(fs::exists(folder_ / "corvanel"));

    // Spaces in the path show that a value runs on to the end of its line.
    const Settings values{true, 3, "/home/p/shots with spaces"};
    std::string error;
    ASSERT_TRUE(file.Save(values, &error)) << error;
    EXPECT_EQ(FilesInFolder(), std::set<std::string>{"settings"});  // no temporary file left
    // Exactly 0700: the owner has full access, group and others none.
    EXPECT_EQ(fs::status(folder_ / "corvanel").permissions() & fs::perms::all, fs::perms::owner_all);

    // A second object, so the values must come from the disk and not from what the first one
    // remembers.
    SettingsFile again(path_);
    EXPECT_TRUE(Load(&again).empty());
    EXPECT_EQ(again.Values(), values);

    // Unset values leave the file.
    ASSERT_TRUE(again.Save(Settings{false, {}, {}}, &error)) << error;
    SettingsFile third(path_);
    Load(&third);
    EXPECT_EQ(third.Values(), (Settings{false, {}, {}}));
    // The whole line is gone, not left behind with its value blank.
    EXPECT_EQ(Read().find("scale"), std::string::npos) << Read();
}

TEST_F(SettingsTest, SavingTheSameValuesLeavesTheFileAlone) {
    Write("fullscreen = yes\n");
    SettingsFile file(path_);
    Load(&file);
    struct stat before {};
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);
    std::string error;
    // Passing back the very values that were loaded makes this a save with nothing to change.
    ASSERT_TRUE(file.Save(file.Values(), &error)) << error;
    struct stat after {};
    ASSERT_EQ(::stat(path_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // a save replaces the file with a new one
}

// A save changes the line of the setting that changed and nothing else the
// player wrote, and the file stays where and what it was: a symbolic link
// stays a link to the file it names, a private file stays private, and what
// cannot be saved is said with its real reason.
TEST_F(SettingsTest, ASaveChangesOnlyTheSwitchedSettingsLine) {
    // kFile is a plain file at path_. kLinkedFile puts the real file in a "dotfiles" folder with a
    // symbolic link at path_. kUnderAReadOnlyFolder has no file at all: the save must fail when it
    // tries to make the folder, so the row's text, mode and expected contents go unused.
    enum class Where { kFile, kLinkedFile, kUnderAReadOnlyFolder };
    const struct Case {
        const char* what;
        Where where;
        std::string text;  // as the player left it
        // Set before the load and expected unchanged after the save.
        mode_t mode;
        // What counts as changed is judged against the values loaded, not against the file as it
        // is now. With "scale = 1" added in play, neither the load nor this has a scale, so the
        // line stays although this one is unset. Where scale goes from 2 to 4, the line "scale =
        // 2" takes the new value and the rejected "scale = 99" above it is left alone.
        Settings next;
        std::string expected;           // the file after the save
        std::string error;              // after the path; empty when it saves
        std::string editedInPlay = {};  // when not empty: the file's text once the game has read it
    } cases[] = {
        {"a rejected value stays",
         Where::kFile,
         "scale = 20\nfullscreen = no\n",
         0644,
         {true, {}, {}},
         "scale = 20\nfullscreen = yes\n",
         ""},
        {"an empty value stays",
         Where::kFile,
         "screenshot-dir =\nfullscreen = no\n",
         0644,
         {true, {}, {}},
         "screenshot-dir =\nfullscreen = yes\n",
         ""},
        {"the line that counts takes the value",
         Where::kFile,
         "# mine\n  fullscreen=no   \nvolume = 11\nscale = 99\n\nscale = 2\n",
         0644,
         {true, 4, {}},
         "# mine\nfullscreen = yes\nvolume = 11\nscale = 99\n\nscale = 4\n",
         ""},
        {"a private file stays private",
         Where::kFile,
         "fullscreen = no\n",
         0600,
         {true, {}, {}},
         "fullscreen = yes\n",
         ""},
        {"a link is written through",
         Where::kLinkedFile,
         "# kept in git\nfullscreen = no\n",
         0600,
         {true, {}, {}},
         "# kept in git\nfullscreen = yes\n",
         ""},
        {"a file too large to read stays",
         Where::kFile,
         std::string(100'000, '#') + "\n",
         0644,
         {true, {}, {}},
         std::string(100'000, '#') + "\n",
         ": not saved, as it could not be read (larger than 64 KiB)"},
        {"a read-only parent folder says so",
         Where::kUnderAReadOnlyFolder,
         "",
         0,
         {true, {}, {}},
         "",
         ::geteuid() == 0 ? ": cannot create its folder (Read-only file system)"
                          : ": cannot create its folder (Permission denied)"},
        {"an editor's byte-order mark stays",
         Where::kFile,
         "\xEF\xBB\xBF# mine\nfullscreen = no\n",
         0644,
         {true, {}, {}},
         "\xEF\xBB\xBF# mine\nfullscreen = yes\n",
         ""},
        {"a byte-order mark before the setting",
         Where::kFile,
         "\xEF\xBB\xBF"
         "fullscreen = no\n",
         0644,
         {true, {}, {}},
         "\xEF\xBB\xBF"
         "fullscreen = yes\n",
         ""},
        // The player edits the file while the game runs; the switch then
        // changes its own line of the file as it is by then.
        {"lines added in play stay",
         Where::kFile,
         "# my settings\nfullscreen = no\n",
         0644,
         {true, {}, {}},
         "# my settings\nfullscreen = yes\nscale = 1\n# added while playing\n",
         "",
         "# my settings\nfullscreen = no\nscale = 1\n# added while playing\n"},
        {"lines edited in play through a link stay",
         Where::kLinkedFile,
         "fullscreen = no\n",
         0600,
         {true, {}, {}},
         "# now in git\nfullscreen = yes\nscreenshot-dir = shots\n",
         "",
         "# now in git\nfullscreen = no\nscreenshot-dir = shots\n"},
        {"a setting moved in play",
         Where::kFile,
         "fullscreen = no\n",
         0640,
         {true, {}, {}},
         "scale = 2\n\nfullscreen = yes\n",
         "",
         "scale = 2\n\nfullscreen = no\n"},
        {"a file grown too large in play stays",
         Where::kFile,
         "fullscreen = no\n",
         0644,
         {true, {}, {}},
         "fullscreen = no\n" + std::string(100'000, '#') + "\n",
         ": not saved, as it could not be read (larger than 64 KiB)",
         "fullscreen = no\n" + std::string(100'000, '#') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left. For a link this removes the link itself and not the
        // file it names, so the "dotfiles" folder is cleared separately.
        fs::remove_all(folder_ / "corvanel");
        fs::remove_all(folder_ / "dotfiles");
        // The path is what the game is given, the target is where the bytes really lie. They
        // differ only for a linked file.
        std::string path = path_, target = path_;
        std::unique_ptr<test_support::TmpfsMount> readOnly;
        if (c.where == Where::kUnderAReadOnlyFolder) {
            const fs::path parent = folder_ / "read-only";
            path = (parent / "config" / "corvanel" / "settings").string();
            // Permission bits do not stop root, so root needs a file system that is itself
            // read-only, while an ordinary user is stopped by the folder's mode. That is why the
            // expected message has two forms.
            if (::geteuid() == 0) {
                readOnly = std::make_unique<test_support::TmpfsMount>(parent, "size=16k", true);
                // Mounting may not be possible here; then this one case is skipped with its reason
                // printed, and the others still run.
                if (!readOnly->Mounted()) {
                    std::printf("%s: skipped: %s\n", c.what, readOnly->Why().c_str());
                    continue;
                }
            } else {
                fs::create_directories(parent);
                // Read and search permission let the path be looked up, but nothing can be made
                // inside.
                fs::permissions(parent, fs::perms::owner_read | fs::perms::owner_exec);
            }
        } else {
            if (c.where == Where::kLinkedFile) target = (folder_ / "dotfiles" / "settings").string();
            fs::create_directories(fs::path(target).parent_path());
            // The stream closes before the chmod that follows, which then sets the exact mode
            // whatever the umask made of the new file.
            std::ofstream(target) << c.text;
            ::chmod(target.c_str(), c.mode);
            // Already there for a plain file; for a linked one it must be made to hold the link.
            fs::create_directories(folder_ / "corvanel");
            // A relative link is resolved from the folder it lies in:
            // corvanel/../dotfiles/settings is the target.
            if (target != path_) fs::create_symlink("../dotfiles/settings", path_);
        }
        SettingsFile file(path);
        Load(&file);
        // This comes after the load, so the object still holds the older values when it saves.
        // Writing in place keeps the inode, the mode and any link.
        if (!c.editedInPlay.empty()) std::ofstream(target) << c.editedInPlay;  // as an editor writes in place
        std::string error;
        const bool saved = file.Save(c.next, &error);
        // The read-only state is lifted before the checks, whose outcome is already held in saved
        // and error. TearDown restores just the "corvanel" folder, so this one has to be undone
        // here.
        if (readOnly)
            readOnly.reset();
        else if (c.where == Where::kUnderAReadOnlyFolder)
            fs::permissions(folder_ / "read-only", fs::perms::owner_all);
        EXPECT_EQ(saved, c.error.empty());
        // The message names the path the game was given, even where that is a link.
        EXPECT_EQ(error, c.error.empty() ? "" : "settings " + path + c.error);
        // The save got no further than the folder, so there is no file to examine.
        if (c.where == Where::kUnderAReadOnlyFolder) continue;
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), c.expected);
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        // The mask drops the file type bits that st_mode also holds: a regular file's 0100600
        // becomes 0600.
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(fs::is_symlink(path_), c.where == Where::kLinkedFile);
        EXPECT_EQ(FilesInFolder(), std::set<std::string>{"settings"});  // no temporary file left
        if (c.where == Where::kLinkedFile) {
            // Counts the entries beside the real file, where a temporary file could also be left;
            // the one entry is the file itself.
            EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "dotfiles"), fs::directory_iterator()), 1);
        }
    }
}

TEST_F(SettingsTest, EachMalformedLineIsNamedOnceAndItsSettingKeepsItsDefault) {
    Write(
        "# comment\n"
        "fullscreen = maybe\n"
        "scale = 3\n"
        "scale = 0\n"
        "just words\n"
        "screenshot-dir =\n"
        "volume = 11\n"
        "\n"
        "   # indented comment\n");
    SettingsFile file(path_);
    const std::vector<std::string> complaints = Load(&file);
    const std::string at = "settings " + path_ + ":";
    EXPECT_EQ(complaints, (std::vector<std::string>{
                              at + "2: fullscreen: expected yes or no, got \"maybe\"",
                              at + "4: scale: expected a whole number from 1 to 16, got \"0\"",
                              at + "5: expected \"key = value\", got \"just words\"",
                              at + "6: screenshot-dir: expected a path, got nothing",
                              at + "7: unknown setting \"volume\"",
                          }));
    EXPECT_EQ(file.Values(), (Settings{{}, 3, {}}));  // a bad line after a good one spoils nothing
}

// A file saved by an editor with a byte-order mark reads as the editor meant
// it, and what a bad line holds is quoted short, every byte of it seen.
TEST_F(SettingsTest, LinesReadAsTheirEditorMeantAndBadOnesAreQuotedShort) {
    const std::string at = "settings " + path_ + ":";
    // The byte-order mark is split from "fullscreen" in these literals because a \x escape takes
    // in all the hex digits that follow, and "f" is one. The NUL case passes its length, 16
    // characters plus the NUL and the newline making 18, as a plain literal would end at the NUL.
    // The long cases use 60,000 bytes to stay below the 64 KiB limit, so they are read and quoted
    // instead of being refused as too large.
    const struct {
        const char* what;
        std::string text;
        Settings values;
        std::vector<std::string> complaints;
    } cases[] = {
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "fullscreen = yes\nscale = 2\n",
         {true, 2, {}},
         {}},
        {"a byte-order mark before a comment", "\xEF\xBB\xBF# mine\nfullscreen = yes\n", {true, {}, {}}, {}},
        {"a mark inside a line is no mark",
         "scale = 2\n\xEF\xBB\xBF"
         "fullscreen = yes\n",
         {{}, 2, {}},
         {at + "2: unknown setting \"\\ufefffullscreen\""}},
        {"a NUL after a value",
         std::string("fullscreen = yes\0\n", 18),
         {},
         {at + "1: fullscreen: expected yes or no, got \"yes\\x00\""}},
        {"a very long value",
         "scale = " + std::string(60'000, '7') + "\n",
         {},
         {at + "1: scale: expected a whole number from 1 to 16, got \"" + std::string(40, '7') +
          "\"... (60000 bytes)"}},
        {"a very long line",
         std::string(60'000, 'x') + "\n",
         {},
         {at + "1: expected \"key = value\", got \"" + std::string(40, 'x') + "\"... (60000 bytes)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the text of the case before, and the new object below carries nothing over from
        // it.
        Write(c.text);
        SettingsFile file(path_);
        EXPECT_EQ(Load(&file), c.complaints);
        EXPECT_EQ(file.Values(), c.values);
    }
}

TEST_F(SettingsTest, EmptyOrUnreadableFilesGiveTheDefaults) {
    Write("");
    SettingsFile empty(path_);
    EXPECT_TRUE(Load(&empty).empty());
    EXPECT_EQ(empty.Values(), Settings{});

    // The file has to go first, as a folder cannot be made under a name that is taken.
    fs::remove(path_);
    fs::create_directory(path_);  // a folder where the file should be
    SettingsFile folder(path_);
    std::vector<std::string> complaints = Load(&folder);
    ASSERT_EQ(complaints.size(), 1u);
    // rfind from position 0 tests for a prefix, so the system's own reason inside the brackets is
    // left open.
    EXPECT_EQ(complaints[0].rfind("settings " + path_ + ": cannot read it (", 0), 0u) << complaints[0];
    EXPECT_EQ(folder.Values(), Settings{});
    // Removes the folder, which is empty, so that a file can be written under the same name again.
    fs::remove(path_);

    Write("fullscreen = yes\n");
    fs::permissions(path_, fs::perms::none);
    // Root reads a file whatever its mode, so the refusal can be seen only as an ordinary user.
    test_support::AsOrdinaryUser({folder_}, [&] {
        SettingsFile unreadable(path_);
        complaints = Load(&unreadable);
        EXPECT_EQ(complaints, std::vector<std::string>{"settings " + path_ +
                                                       ": cannot read it (Permission denied); using the defaults"});
        EXPECT_EQ(unreadable.Values(), Settings{});
    });
}

TEST_F(SettingsTest, AFailedSaveSaysSoInOneLineAndLeavesTheOldFile) {
    Write("fullscreen = no\n");
    // The file can still be found and read, but no new one can be made beside it. The file's own
    // mode is not touched, so what stops the save is its folder.
    fs::permissions(folder_ / "corvanel", fs::perms::owner_read | fs::perms::owner_exec);
    test_support::AsOrdinaryUser({folder_}, [&] {
        SettingsFile file(path_);
        Load(&file);
        std::string error;
        EXPECT_FALSE(file.Save(Settings{true, {}, {}}, &error));
        EXPECT_EQ(error, "settings " + path_ + ": cannot save (Permission denied)");
    });
    fs::permissions(folder_ / "corvanel", fs::perms::owner_all);
    EXPECT_EQ(Read(), "fullscreen = no\n");
    // The failed attempt leaves no temporary file behind either.
    EXPECT_EQ(FilesInFolder(), std::set<std::string>{"settings"});
}

// The whole shell: the settings file under XDG_CONFIG_HOME, overridden by the
// command line for the run, and what a change in play writes back.
TEST_F(SettingsTest, CommandLineOverridesForTheRunAndOnlyChangesInPlayAreKept) {
    Write("# mine\nfullscreen = no\nscreenshot-dir = shots\n");
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied, because the pointer from getenv may stop being valid once the variable is set again.
    // The pointer itself is later tested just for null, to tell whether to restore the variable or
    // unset it.
    const std::string savedConfig = oldConfig ? oldConfig : "";
    ::setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    const char* argv[] = {"corvanel", "--scale", "3"};
    // The settings path is settled in this call: the variable is put back straight afterwards, and
    // the change made in play further down still reaches the file in the test's folder.
    const plat::shell::Launch launch = plat::shell::PrepareLaunch(3, argv);
    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");

    // No exit status means that the program goes on to run.
    EXPECT_FALSE(launch.exitStatus);
    // The two sources are merged by now: fullscreen comes from the file and the scale from the
    // command line.
    plat::PlayerOptions options = plat::CurrentPlayerOptions();
    EXPECT_FALSE(options.fullscreen);
    EXPECT_EQ(options.windowScale, 3);
    // A relative folder in the settings file is taken from the home folder, while a relative path
    // on the command line is taken from the start folder.
    EXPECT_EQ(options.screenshotDir, std::string(std::getenv("HOME")) + "/shots");  // the home folder's
    EXPECT_EQ(Read(), "# mine\nfullscreen = no\nscreenshot-dir = shots\n");         // nothing written at start

    options.fullscreen = true;  // the player switches in play
    // The options passed still hold scale 3, but that is what the run started with, so it is no
    // change and gets no line. Just fullscreen differs, and its line alone is rewritten.
    plat::PlayerChangedOptions(options);
    EXPECT_EQ(Read(), "# mine\nfullscreen = yes\nscreenshot-dir = shots\n");  // --scale 3 stays out
    EXPECT_EQ(FilesInFolder(), std::set<std::string>{"settings"});

    // The listener and the options outlive this test, so both are reset; otherwise a later change
    // of options could still be reported to this launch, whose folder is about to be deleted.
    plat::SetPlayerOptionsListener(nullptr);
    plat::SetPlayerOptions({});
}

}  // namespace
