// The program as a player starts it from a shell: its command line, its
// settings file, and what it says when there is no display to show it on.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/headless_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using test_support::ReadWholeFile;

struct Outcome {
    int status = -1;  // -1: killed for running too long
    std::string out;
    std::string err;
    double seconds = 0;
};

// One run of the program in its run folder, with no display, no SDL driver
// and none of this process's CORVANEL_ settings unless `environment` gives
// them, and a settings folder of its own.
class ShellRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvanel-shell-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    Outcome Run(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment = {}) {
        std::vector<std::string> argv{CORVANEL_EXE};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const fs::path outPath = folder_ / "stdout.txt", errPath = folder_ / "stderr.txt";
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(CORVANEL_RUN_DIR) != 0) ::_exit(126);
            std::vector<std::string> drop;
            for (char** entry = environ; *entry; ++entry) {
                const std::string variable = *entry;
                if (variable.rfind("CORVANEL_", 0) == 0) drop.push_back(variable.substr(0, variable.find('=')));
            }
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) drop.push_back(name);
            for (const std::string& name : drop) ::unsetenv(name.c_str());
            ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
            for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
            if (fileSizeLimit_ > 0) {
                // A disk that fills up: writes past the limit fail (EFBIG) instead of killing.
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{fileSizeLimit_, fileSizeLimit_};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::dup2(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            ::dup2(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            std::vector<char*> args;
            for (std::string& argument : argv) args.push_back(argument.data());
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        Outcome outcome;
        // Generous: a hang is what this guards against, not a slow machine.
        const auto deadline = start + std::chrono::seconds(60);
        int status = 0;
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                status = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        outcome.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.out = ReadWholeFile(outPath);
        outcome.err = ReadWholeFile(errPath);
        return outcome;
    }

    std::map<std::string, std::string> Headless(const std::string& script) {
        std::ofstream(folder_ / "input.txt") << script;
        return {{"CORVANEL_VIDEO", "headless"}, {"CORVANEL_INPUT", (folder_ / "input.txt").string()}};
    }

    fs::path folder_;
    rlim_t fileSizeLimit_ = 0;  // bytes a file the program writes may hold; 0: no limit
};

TEST_F(ShellRun, HelpNamesEveryOptionTheKeysAndTheSettingsFile) {
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: corvanel [OPTION]...\n", 0), 0u) << help.out;
    for (const char* expected : {"--fullscreen", "--window", "--scale N", "--record FILE", "--replay FILE",
                                 "--screenshot-dir DIR", "--help", "--version", "arrows", "Enter", "Escape",
                                 "Alt+Enter, F11", "F12", "D-pad", "A, Start", "B, Back",
                                 "$XDG_CONFIG_HOME/corvanel/settings", "~/.config/corvanel/settings"}) {
        EXPECT_NE(help.out.find(expected), std::string::npos) << expected;
    }
}

TEST_F(ShellRun, VersionIsTheBuildsOwn) {
    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "corvanel " CORVANEL_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST_F(ShellRun, BadCommandLineSaysWhatIsWrongShowsTheUsageAndStartsNothing) {
    const std::string usage = Run({"--help"}).out;
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--bogus"}, "unrecognised option \"--bogus\""},
        {{"--scale", "0"}, "--scale: expected a whole number from 1 to 16, got \"0\""},
        {{"--record"}, "--record: missing value"},
        {{"extra"}, "unexpected argument \"extra\""},
    };
    for (const auto& [arguments, error] : cases) {
        // A trace would show any start of the host.
        std::map<std::string, std::string> environment = Headless("100 close\n");
        environment["CORVANEL_TRACE"] = (folder_ / "trace.txt").string();
        const Outcome bad = Run(arguments, environment);
        EXPECT_EQ(bad.status, 2) << error;
        EXPECT_EQ(bad.out, "");
        EXPECT_EQ(bad.err, "corvanel: " + error + "\n" + usage);
        EXPECT_FALSE(fs::exists(folder_ / "trace.txt")) << error;
    }
}

TEST_F(ShellRun, WithoutADisplayItSaysSoAndEndsAtOnce) {
    const Outcome unset = Run({});
    std::printf("no display: exit %d after %.3f s\n", unset.status, unset.seconds);
    EXPECT_EQ(unset.status, 2);
    EXPECT_EQ(unset.err, "no display: DISPLAY and WAYLAND_DISPLAY are unset\n");
    EXPECT_EQ(unset.out, "");

    const Outcome unreachable = Run({}, {{"DISPLAY", ":2718281"}});
    std::printf("unreachable display: exit %d after %.3f s\n", unreachable.status, unreachable.seconds);
    EXPECT_EQ(unreachable.status, 2);
    EXPECT_EQ(unreachable.err.rfind("no display: cannot connect to DISPLAY=\":2718281\"", 0), 0u) << unreachable.err;
    EXPECT_EQ(unreachable.err.find('\n'), unreachable.err.size() - 1) << unreachable.err;
}

// A recording's keys, their repeats and the ticks.
std::vector<std::string> KeyLines(const std::string& script) {
    std::vector<std::string> lines;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        if (line.find(" down ") != std::string::npos || line.find(" up ") != std::string::npos ||
            line.find(" repeat ") != std::string::npos || line.find(" tick") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The launcher passes the folder the player started from; the program runs
// from the folder of its bitmaps.
TEST_F(ShellRun, RelativePathsAreTheStartFoldersAndAReplayReplaysTheRecording) {
    const fs::path start = folder_ / "start";
    fs::create_directory(start);
    const Outcome recorded = Run({"--record", "session.txt"},
                                 [&] {
                                     auto environment = Headless("300 tap Down\n500 tap Return\n900 tap Escape\n1200 close\n");
                                     environment["CORVANEL_START_DIR"] = start.string();
                                     return environment;
                                 }());
    EXPECT_EQ(recorded.status, 0) << recorded.err;
    ASSERT_TRUE(fs::exists(start / "session.txt"));
    EXPECT_FALSE(fs::exists(fs::path(CORVANEL_RUN_DIR) / "session.txt"));
    const std::string session = ReadWholeFile(start / "session.txt");
    EXPECT_NE(session.find("300 down Down"), std::string::npos) << session;

    // Replayed, and recorded again: the same keys and ticks at the same times
    // (the closes that end a replay come on top).
    const Outcome replayed = Run({"--replay=session.txt", "--record", "again.txt"},
                                 {{"CORVANEL_VIDEO", "headless"}, {"CORVANEL_START_DIR", start.string()}});
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(KeyLines(ReadWholeFile(start / "again.txt")), KeyLines(session));
    EXPECT_EQ(KeyLines(session).size(), 6u);

    const Outcome missing = Run({"--replay", "nothing.txt"},
                                {{"CORVANEL_VIDEO", "headless"}, {"CORVANEL_START_DIR", start.string()}});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, (start / "nothing.txt").string() + ": cannot read (No such file or directory)\n");
}

// A recording that cannot be written whole says so in one line, stops, and
// the game plays on to its end, then exits with status 1; what is on disk is
// whole lines that replay.
TEST_F(ShellRun, ARecordingThatCannotBeWrittenSaysSoAndFailsTheRun) {
    const std::string cut = (folder_ / "cut.txt").string();
    const struct Case {
        const char* name;
        std::string path;
        rlim_t fileSizeLimit;
        std::string said;
        std::string kept;  // what the file holds after the run
    } cases[] = {
        {"a device that is always full", "/dev/full", 0, "recording to /dev/full stopped: No space left on device\n",
         ""},
        // The disk fills up in the middle of the third line.
        {"a disk that fills up", cut, 100, "recording to " + cut + " stopped: File too large\n",
         "# recorded session: replay with corvanel --replay <this file>\n300 down Down\n301 up Down\n"},
        {"a folder that does not exist", "/nonexistent/rec.txt", 0,
         "cannot record to /nonexistent/rec.txt: No such file or directory\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fileSizeLimit_ = c.fileSizeLimit;
        const Outcome recorded = Run({"--record", c.path}, Headless("300 tap Down\n500 tap Return\n900 tap Escape\n1200 close\n"));
        fileSizeLimit_ = 0;
        EXPECT_EQ(recorded.status, 1);
        EXPECT_EQ(recorded.err, c.said);
        if (c.kept.empty()) continue;
        EXPECT_EQ(ReadWholeFile(c.path), c.kept);
        const Outcome replayed = Run({"--replay", c.path}, {{"CORVANEL_VIDEO", "headless"}});
        EXPECT_EQ(replayed.status, 0) << replayed.err;
    }
}

TEST_F(ShellRun, AMalformedSettingsFileIsNamedLineByLineAndTheGamePlaysOn) {
    fs::create_directories(folder_ / "config" / "corvanel");
    const fs::path settings = folder_ / "config" / "corvanel" / "settings";
    std::ofstream(settings) << "fullscreen = maybe\nscale = 2\nnonsense\n";
    const Outcome run = Run({}, Headless("100 tap Return\n300 close\n"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "settings " + settings.string() + ":1: fullscreen: expected yes or no, got \"maybe\"\n" +
                           "settings " + settings.string() + ":3: expected \"key = value\", got \"nonsense\"\n");
    EXPECT_EQ(ReadWholeFile(settings), "fullscreen = maybe\nscale = 2\nnonsense\n");  // left as it was
}

}  // namespace
