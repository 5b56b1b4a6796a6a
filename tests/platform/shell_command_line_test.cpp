// The player's command line: what each good one asks for, and the one line
// that names what is wrong with a bad one.
#include "shell/command_line.h"
#include "shell/launch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using plat::shell::CommandLine;
using Action = CommandLine::Action;

// The program name goes in front, as main would receive it, so a case lists just what the player
// typed after it. The list is taken by value: the insertion leaves the case's own list alone,
// which the tests read again for their labels. No null pointer follows the last entry, so the
// count passed here is the one bound on the array.
CommandLine Parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "corvanel");
    return plat::shell::ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// Each row is parsed afresh and compared field by field. An empty optional means that the line
// said nothing on the matter, which is not the same as false: --window gives false, while a bare
// line gives no value and leaves the choice to others.
TEST(CommandLine, GoodLinesSayWhatTheRunAsksFor) {
    struct Case {
        std::vector<const char*> arguments;
        Action action;
        std::optional<bool> fullscreen;
        std::optional<int> scale;
        std::string record, replay;
        std::optional<std::string> screenshotDir;
    } cases[] = {
        {{}, Action::Play, {}, {}, "", "", {}},
        {{"--fullscreen"}, Action::Play, true, {}, "", "", {}},
        {{"--fullscreen", "--window"}, Action::Play, false, {}, "", "", {}},  // the last one counts
        {{"--full"}, Action::Play, true, {}, "", "", {}},                     // a prefix that is no other's
        {{"--scale", "3"}, Action::Play, {}, 3, "", "", {}},
        {{"--scale=16", "--window"}, Action::Play, false, 16, "", "", {}},
        {{"--scale=1"}, Action::Play, {}, 1, "", "", {}},
        {{"--record", "out.txt", "--replay=in.txt"}, Action::Play, {}, {}, "out.txt", "in.txt", {}},
        {{"--screenshot-dir", "shots"}, Action::Play, {}, {}, "", "", "shots"},
        {{"--screenshot-dir=/a=b"}, Action::Play, {}, {}, "", "", "/a=b"},
        {{"--fullscreen", "--help"}, Action::Help, true, {}, "", "", {}},
        {{"--version"}, Action::Version, {}, {}, "", "", {}},
        {{"--version", "--help"}, Action::Help, {}, {}, "", "", {}},
    };
    for (const Case& c : cases) {
        const CommandLine line = Parse(c.arguments);
        const std::string label = c.arguments.empty() ? "(none)" : c.arguments.front();
        // The parser's own complaint is printed too, so a good line that is refused shows the
        // reason at once.
        EXPECT_EQ(line.action, c.action) << label << " " << line.error;
        EXPECT_EQ(line.fullscreen, c.fullscreen) << label;
        EXPECT_EQ(line.scale, c.scale) << label;
        EXPECT_EQ(line.recordPath, c.record) << label;
        EXPECT_EQ(line.replayPath, c.replay) << label;
        EXPECT_EQ(line.screenshotDir, c.screenshotDir) << label;
    }
}

// A refusal is checked by its exact text. Two rows turn on order: after "--" an option is a plain
// argument, so --help there is refused and no help is given, and a bad option after --help still
// refuses the whole line.
TEST(CommandLine, BadLinesAreRefusedWithOneLineNamingTheFault) {
    // 1 << 20 is 1048576, the byte count the expected message ends with. The string must outlive
    // the table below, which holds just a pointer into it.
    const std::string megabyte(1 << 20, '7');
    struct Case {
        std::vector<const char*> arguments;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unrecognised option \"--bogus\""},
        {{"--bogus=1"}, "unrecognised option \"--bogus\""},
        {{"-x"}, "unrecognised option \"-x\""},
        {{"--s", "2"}, "unrecognised option \"--s\""},  // --scale or --screenshot-dir
        {{"--scale"}, "--scale: missing value"},
        {{"--record"}, "--record: missing value"},
        {{"--scale", "0"}, "--scale: expected a whole number from 1 to 16, got \"0\""},
        {{"--scale", "17"}, "--scale: expected a whole number from 1 to 16, got \"17\""},
        {{"--scale=2x"}, "--scale: expected a whole number from 1 to 16, got \"2x\""},
        {{"--scale=-1"}, "--scale: expected a whole number from 1 to 16, got \"-1\""},
        {{"--scale", ""}, "--scale: expected a whole number from 1 to 16, got \"\""},
        {{"--record="}, "--record: expected a path, got nothing"},
        {{"--help=yes"}, "--help: takes no value"},
        {{"--fullscreen=no"}, "--fullscreen: takes no value"},
        {{"play"}, "unexpected argument \"play\""},
        {{"--window", "--", "--help"}, "unexpected argument \"--help\""},
        {{"--help", "--bogus"}, "unrecognised option \"--bogus\""},  // nothing runs, not even the help
        // What the player typed is quoted short and every byte of it seen.
        {{"--scale", megabyte.c_str()},
         "--scale: expected a whole number from 1 to 16, got \"7777777777777777777777777777777777777777\"... "
         "(1048576 bytes)"},
        {{"--scale=2\x1b[8m"}, "--scale: expected a whole number from 1 to 16, got \"2\\x1b[8m\""},
        {{"play\tnow"}, "unexpected argument \"play\\tnow\""},
    };
    for (const Case& c : cases) {
        const CommandLine line = Parse(c.arguments);
        EXPECT_EQ(line.action, Action::Refuse) << c.arguments.front();
        EXPECT_EQ(line.error, c.error) << c.arguments.front();
    }
}

// A relative path is placed in the folder the player started from, and is
// refused (nothing) when that folder is not known: a launcher started in a
// folder since removed passes an empty one, and a working folder may be gone.
TEST(CommandLine, RelativePathsAreTheStartFoldersElseTheWorkingFolders) {
    struct Case {
        const char* path;
        // Null stands for a variable that is not set and leaves the path as it is, for the working
        // folder to resolve. A folder that is set but relative, such as "home/p", is no known
        // place and refuses a relative path.
        const char* startDir;
        bool workingFolderGone;
        // No value is a refusal.
        std::optional<std::string> expected;
    } cases[] = {
        {"out.txt", "/home/p", false, "/home/p/out.txt"},
        {"sub/out.txt", "/home/p/", false, "/home/p/sub/out.txt"},
        {"/tmp/out.txt", "/home/p", false, "/tmp/out.txt"},
        {"out.txt", nullptr, false, "out.txt"},
        {"", "/home/p", false, ""},
        {"out.txt", "", false, std::nullopt},
        {"out.txt", "home/p", false, std::nullopt},
        {"/tmp/out.txt", "", false, "/tmp/out.txt"},
        {"out.txt", nullptr, true, std::nullopt},
        {"/tmp/out.txt", nullptr, true, "/tmp/out.txt"},
        {"out.txt", "/home/p", true, "/home/p/out.txt"},
    };
    // The working folder belongs to the whole process, so it is noted before a case moves away
    // from it.
    const std::filesystem::path working = std::filesystem::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " from " + (c.startDir ? c.startDir : "(unset)") +
                     (c.workingFolderGone ? " in a removed folder" : ""));
        if (c.workingFolderGone) {
            // mkdtemp writes the name it made over the X's, so it needs a writable array, made
            // anew for each case.
            char folder[] = "/tmp/corvanel-gone-XXXXXX";
            ASSERT_TRUE(::mkdtemp(folder));
            ASSERT_EQ(::chdir(folder), 0);
            // Linux lets a process remove the folder it stands in; from then on asking for the
            // working folder fails, which is the state these cases need.
            ASSERT_EQ(::rmdir(folder), 0);
        }
        EXPECT_EQ(plat::shell::FromStartFolder(c.path, c.startDir), c.expected);
        // Back by absolute path, which works even from a folder that no longer exists.
        std::filesystem::current_path(working);
    }
}

}  // namespace
