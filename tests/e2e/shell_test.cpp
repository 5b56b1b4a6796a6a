// The program as a player starts it from a shell: its command line, its
// settings file, the scripts it replays, and what it says when there is no
// display to show it on or nowhere to write its answer.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/build_paths.h"
#include "support/headless_run.h"
#include "support/stalled_reader.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using test_support::ReadWholeFile;
using test_support::StalledReader;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A run that reads without bound stops at this much address space instead of
// taking the machine's memory (not under the sanitizer, which maps far more).
constexpr rlim_t kAddressSpace = rlim_t(1) << 30;

// Standard output for Run(): a file of the run's folder, unless a test
// points it elsewhere or closes it.
constexpr const char* kClosed = "";

struct Outcome {
    int status = -1;  // -1: killed for running too long, or ended by a signal
    int signal = 0;   // the signal that ended it, unless it was killed for running too long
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
        std::vector<std::string> argv{build_paths::kExe};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        const fs::path outPath = stdout_ ? fs::path(stdout_) : folder_ / "stdout.txt";
        const fs::path errPath = folder_ / "stderr.txt";
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(build_paths::kRunDir) != 0) ::_exit(126);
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
            ::dup2(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            if (outPath.empty()) {
                ::close(1);
            } else {
                ::dup2(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            }
            if (!kSanitized) {
                const rlimit limit{addressSpace_, addressSpace_};
                ::setrlimit(RLIMIT_AS, &limit);
            }
            std::vector<char*> args;
            for (std::string& argument : argv) args.push_back(argument.data());
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        Outcome outcome;
        std::atomic<bool> ended{false};
        std::thread during;
        if (whileRunning_) during = std::thread([&] { whileRunning_(child, ended); });
        // Generous: a hang is what this guards against, not a slow machine.
        const auto deadline = start + deadline_;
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
        ended = true;
        if (during.joinable()) during.join();
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        outcome.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.signal = status != -1 && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        outcome.out = stdout_ ? "" : ReadWholeFile(outPath);
        outcome.err = ReadWholeFile(errPath);
        return outcome;
    }

    std::map<std::string, std::string> Headless(const std::string& script) {
        std::ofstream(folder_ / "input.txt") << script;
        return {{"CORVANEL_VIDEO", "headless"}, {"CORVANEL_INPUT", (folder_ / "input.txt").string()}};
    }

    fs::path folder_;
    const char* stdout_ = nullptr;  // a path, or kClosed; null: stdout.txt in the folder
    rlim_t fileSizeLimit_ = 0;      // bytes a file the program writes may hold; 0: no limit
    rlim_t addressSpace_ = kAddressSpace;
    std::chrono::seconds deadline_{60};  // a run still going then is killed
    // Run on a thread of its own while the program runs, with its process
    // and whether it has ended; Run() waits for it to return.
    std::function<void(pid_t, const std::atomic<bool>&)> whileRunning_;
};

// Error output as a failure shows it: a run that complains without end is
// cut to its start and its size.
std::string Shortened(const std::string& text) {
    constexpr size_t kShown = 1500;
    if (text.size() <= kShown) return text;
    return text.substr(0, kShown) + "... (" + std::to_string(text.size()) + " bytes in all)";
}

std::string Repeated(const std::string& line, size_t bytes) {
    std::string text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes) text += line;
    return text;
}

// A script of `repeats` auto-repeats of A, one a millisecond: a line of the
// recording each, and little for the game to do for them.
std::string RepeatedKey(int repeats) {
    std::string script = "100 down A\n";
    for (int i = 1; i <= repeats; ++i) script += std::to_string(100 + i) + " repeat A\n";
    return script + std::to_string(101 + repeats) + " up A\n";
}

size_t CountLines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// Writes `text` into the FIFO at `path` once a reader opens it, or, with
// `endless`, repeats it until the reader goes. Never waits on a reader that
// does not come: Stop() ends it.
class FifoWriter {
public:
    FifoWriter(const fs::path& path, std::string text, bool endless)
        : thread_([this, path, text = std::move(text), endless] { Feed(path, text, endless); }) {}
    ~FifoWriter() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    void Feed(const fs::path& path, const std::string& text, bool endless) {
        int fd = -1;
        while (!stop_ && (fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const std::string chunk = endless ? Repeated(text, 1 << 16) : text;
        do {
            if (::write(fd, chunk.data(), chunk.size()) < 0) break;  // EPIPE: the reader is done
        } while (endless && !stop_);
        ::close(fd);
    }

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(ShellRun, HelpNamesEveryOptionTheKeysAndTheSettingsFile) {
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: corvanel [OPTION]...\n", 0), 0u) << help.out;
    for (const char* expected :
         {"--fullscreen", "--window", "--scale N", "--record FILE", "--replay FILE", "--screenshot-dir DIR", "--help",
          "--version", "arrows", "Enter", "Escape", "Alt+Enter, F11", "F12", "D-pad", "A, Start", "B, Back",
          "$XDG_CONFIG_HOME/corvanel/settings", "~/.config/corvanel/settings"}) {
        EXPECT_NE(help.out.find(expected), std::string::npos) << expected;
    }
}

// A player who asks for help wants the keys: right after the usage and its
// one sentence, on the first screen, before any option.
TEST_F(ShellRun, HelpStartsWithTheKeys) {
    const std::string help = Run({"--help"}).out;
    const size_t keys = help.find("\nKeys:\n");
    ASSERT_NE(keys, std::string::npos) << help;
    EXPECT_LT(keys, help.find("\nOptions:\n")) << help;
    const std::string before = help.substr(0, keys + 1);
    EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 4) << "usage, two lines of what it is, a blank line";
    const std::string table = help.substr(keys, help.find("\n\n", keys + 1) - keys);
    for (const char* line : {"\n  arrows ", "walk and jump", "\n  Enter ", "\n  Escape ", "\n  Alt+F4 ", "quit"}) {
        EXPECT_NE(table.find(line), std::string::npos) << line << " in\n" << table;
    }
}

TEST_F(ShellRun, VersionIsTheBuildsOwn) {
    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "corvanel " CORVANEL_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

// The help or the version is the run's whole answer: when it cannot be
// written, the run fails and says so on stderr, as the usual tools do.
TEST_F(ShellRun, HelpAndVersionThatCannotBeWrittenEndWithStatus1) {
    const struct {
        const char* option;
        const char* to;
        const char* err;
    } cases[] = {
        {"--help", "/dev/full", "corvanel: write error: No space left on device\n"},
        {"--version", "/dev/full", "corvanel: write error: No space left on device\n"},
        {"--help", kClosed, "corvanel: write error: Bad file descriptor\n"},
        {"--version", kClosed, "corvanel: write error: Bad file descriptor\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " into " + (*c.to ? c.to : "a closed stdout"));
        stdout_ = c.to;
        const Outcome run = Run({c.option});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
    }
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
    const Outcome recorded = Run({"--record", "session.txt"}, [&] {
        auto environment = Headless("300 tap Down\n500 tap Return\n900 tap Escape\n1200 close\n");
        environment["CORVANEL_START_DIR"] = start.string();
        return environment;
    }());
    EXPECT_EQ(recorded.status, 0) << recorded.err;
    ASSERT_TRUE(fs::exists(start / "session.txt"));
    EXPECT_FALSE(fs::exists(fs::path(build_paths::kRunDir) / "session.txt"));
    const std::string session = ReadWholeFile(start / "session.txt");
    EXPECT_NE(session.find("300 down Down"), std::string::npos) << session;

    // Replayed, and recorded again: the same keys and ticks at the same times
    // (the closes that end a replay come on top).
    const Outcome replayed = Run({"--replay=session.txt", "--record", "again.txt"},
                                 {{"CORVANEL_VIDEO", "headless"}, {"CORVANEL_START_DIR", start.string()}});
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(KeyLines(ReadWholeFile(start / "again.txt")), KeyLines(session));
    EXPECT_EQ(KeyLines(session).size(), 6u);

    const Outcome missing =
        Run({"--replay", "nothing.txt"}, {{"CORVANEL_VIDEO", "headless"}, {"CORVANEL_START_DIR", start.string()}});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, (start / "nothing.txt").string() + ": cannot read (No such file or directory)\n");
}

// A recording that cannot be written whole says so in one line, stops, and
// the game plays on to its end, then exits with status 1; what is on disk is
// whole lines that replay. A reader that stops reading never stops the game:
// the lines it has not taken wait, up to a bound, and what it never takes
// fails the run at its end.
TEST_F(ShellRun, ARecordingThatCannotBeWrittenSaysSoAndFailsTheRun) {
    const std::string cut = (folder_ / "cut.txt").string();
    const std::string fifo = (folder_ / "fifo").string();
    const std::string stalled = (folder_ / "stalled").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string keys = "300 tap Down\n500 tap Return\n900 tap Escape\n1200 close\n";
    // More than a pipe and the recorder's buffer hold, and less.
    const std::string overflowing = RepeatedKey(60000), fitting = RepeatedKey(15000);
    const struct Case {
        const char* name;
        std::string path;
        rlim_t fileSizeLimit;
        std::string said;
        std::string kept;                     // what the file holds after the run
        const std::string* script = nullptr;  // null: `keys`
        bool stalledReader = false;           // `path` is a FIFO whose reader reads nothing
        bool saidStarts = false;              // `said` is how the line starts
    } cases[] = {
        {"a device that is always full", "/dev/full", 0, "recording to /dev/full stopped: No space left on device\n",
         ""},
        // The disk fills up in the middle of the third line.
        {"a disk that fills up", cut, 100, "recording to " + cut + " stopped: File too large\n",
         "# recorded session: replay with corvanel --replay <this file>\n300 down Down\n301 up Down\n"},
        {"a folder that does not exist", "/nonexistent/rec.txt", 0,
         "cannot record to /nonexistent/rec.txt: No such file or directory\n", ""},
        {"a FIFO nobody reads", fifo, 0, "cannot record to " + fifo + ": No such device or address\n", ""},
        {"a reader that reads nothing of a long session", stalled, 0,
         "recording to " + stalled + " stopped: its reader is not keeping up\n", "", &overflowing, true},
        {"a reader that reads nothing of a short session", stalled, 0,
         "recording to " + stalled + " incomplete: its reader did not take the last ", "", &fitting, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<StalledReader> reader;
        if (c.stalledReader) reader = std::make_unique<StalledReader>(c.path);
        if (reader) {
            ASSERT_TRUE(reader->Valid());
        }
        fileSizeLimit_ = c.fileSizeLimit;
        const Outcome recorded = Run({"--record", c.path}, Headless(c.script ? *c.script : keys));
        fileSizeLimit_ = 0;
        reader.reset();
        if (c.stalledReader) fs::remove(c.path);
        EXPECT_EQ(recorded.status, 1);
        if (c.saidStarts) {
            EXPECT_EQ(recorded.err.rfind(c.said, 0), 0u) << recorded.err;
            EXPECT_EQ(CountLines(recorded.err), 1u) << recorded.err;
        } else {
            EXPECT_EQ(recorded.err, c.said);
        }
        if (c.kept.empty()) continue;
        EXPECT_EQ(ReadWholeFile(c.path), c.kept);
        const Outcome replayed = Run({"--replay", c.path}, {{"CORVANEL_VIDEO", "headless"}});
        EXPECT_EQ(replayed.status, 0) << replayed.err;
    }
}

// A reader that falls behind and then reads on gets the whole session: the
// lines it could not take at once waited for it, and went before the end.
TEST_F(ShellRun, AReaderThatFallsBehindGetsTheWholeRecording) {
    const fs::path fifo = folder_ / "late", file = folder_ / "file.txt";
    const std::map<std::string, std::string> script = Headless(RepeatedKey(15000));
    ASSERT_EQ(Run({"--record", file.string()}, script).status, 0);
    StalledReader reader(fifo);
    ASSERT_TRUE(reader.Valid());
    std::string taken;
    // It reads nothing until the game has put a pipe's worth in.
    whileRunning_ = [&](pid_t, const std::atomic<bool>& ended) {
        while (!ended && reader.Unread() < 60000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        taken = reader.Drain();
    };
    const Outcome recorded = Run({"--record", fifo.string()}, script);
    EXPECT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_EQ(recorded.err, "");
    EXPECT_EQ(taken, ReadWholeFile(file));
}

// SIGTERM, SIGINT and SIGHUP end a run at once, by the signal, whatever its
// recording's reader does; a recording to a file is whole lines.
TEST_F(ShellRun, StopSignalsEndTheRunPromptly) {
    const fs::path file = folder_ / "recording.txt", fifo = folder_ / "stalled";
    // Far longer than the test waits: the signal is what ends it.
    const std::map<std::string, std::string> script = Headless(RepeatedKey(1000000));
    const struct {
        int signal;
        bool stalledReader;  // else the recording goes to a file
    } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGTERM, true}, {SIGINT, true}, {SIGHUP, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) +
                     (c.stalledReader ? ", a reader that reads nothing" : ", a file"));
        fs::remove(file);
        fs::remove(fifo);
        std::unique_ptr<StalledReader> reader;
        if (c.stalledReader) reader = std::make_unique<StalledReader>(fifo);
        if (reader) {
            ASSERT_TRUE(reader->Valid());
        }
        // A pipe full, and lines waiting behind it; or a file of as much.
        const auto recorded = [&] {
            return c.stalledReader ? reader->Unread() >= 65000 : fs::exists(file) && fs::file_size(file) > 65000;
        };
        whileRunning_ = [&](pid_t child, const std::atomic<bool>& ended) {
            while (!ended && !recorded()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!ended) ::kill(child, c.signal);
        };
        const Outcome run = Run({"--record", (c.stalledReader ? fifo : file).string()}, script);
        EXPECT_EQ(run.signal, c.signal) << "exit status " << run.status << ": " << Shortened(run.err);
        if (c.stalledReader) {
            EXPECT_EQ(run.err.rfind("recording to " + fifo.string() + " ", 0), 0u) << run.err;
            EXPECT_EQ(CountLines(run.err), 1u) << run.err;
        } else {
            EXPECT_EQ(run.err, "");
            const std::string kept = ReadWholeFile(file);
            EXPECT_EQ(kept.rfind("# recorded session", 0), 0u);
            EXPECT_EQ(kept.back(), '\n');
        }
    }
    whileRunning_ = nullptr;
}

// Memory that runs out is said in one line and ends the run with status 4,
// never an abort; the largest script a run accepts fits in a few times its size.
TEST_F(ShellRun, MemoryThatRunsOutIsSaidInOneLine) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's own mappings make address-space limits meaningless";
    const fs::path largest = folder_ / "largest.txt";
    std::ofstream(largest) << Repeated("0 tap A\n", (size_t(32) << 20) - 8);
    const std::map<std::string, std::string> headless{{"CORVANEL_VIDEO", "headless"}};
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        rlim_t addressSpace;
        int status;
        std::string err;
    } cases[] = {
        {"the game in 40 MB", {}, Headless("300 tap Return\n1000 close\n"), 40'000'000, 4, "out of memory\n"},
        {"the largest script in 40 MB", {"--replay", largest.string()}, headless, 40'000'000, 4, "out of memory\n"},
        // About eight times the script, with the game's own start.
        {"the largest script in 260 MB", {"--replay", largest.string()}, headless, 260'000'000, 0, ""},
    };
    // The debug build parses and plays four million taps in tens of seconds.
    deadline_ = std::chrono::seconds(300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        addressSpace_ = c.addressSpace;
        const Outcome run = Run(c.arguments, c.environment);
        addressSpace_ = kAddressSpace;
        EXPECT_EQ(run.status, c.status) << "signal " << run.signal;
        EXPECT_EQ(Shortened(run.err), c.err);
    }
}

// Whatever lies where the settings file should be, the game starts at once:
// a file that cannot be read gives the defaults, and bad lines cost a few
// lines of complaint, never time or memory in proportion.
TEST_F(ShellRun, AnySettingsFileLetsTheGameStartAndCostsAFewLines) {
    const fs::path settings = folder_ / "config" / "corvanel" / "settings";
    const std::string at = "settings " + settings.string();
    const std::string defaults = "; using the defaults\n";
    const auto write = [&](const std::string& text) { return [&settings, text] { std::ofstream(settings) << text; }; };
    const std::string badLine = "this is not a setting\n";
    std::string fiveBad;
    for (int line = 1; line <= 5; ++line) {
        fiveBad += at + ":" + std::to_string(line) + ": expected \"key = value\", got \"this is not a setting\"\n";
    }
    const struct {
        const char* what;
        std::function<void()> make;
        std::string err;
    } cases[] = {
        {"malformed lines", write("fullscreen = maybe\nscale = 2\nnonsense\n"),
         at + ":1: fullscreen: expected yes or no, got \"maybe\"\n" + at +
             ":3: expected \"key = value\", got \"nonsense\"\n"},
        {"a thousand bad lines", write(Repeated(badLine, 1000 * badLine.size())),
         fiveBad + at + ": 995 more bad lines, ignored as well\n"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0); },
         at + ": cannot read it (a FIFO, not a file)" + defaults},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", settings); },
         at + ": cannot read it (a device, not a file)" + defaults},
        {"a folder", [&] { fs::create_directory(settings); },
         at + ": cannot read it (a directory, not a file)" + defaults},
        {"5 MB of bad lines", [&] { std::ofstream(settings) << Repeated(badLine, 5'000'000); },
         at + ": cannot read it (larger than 64 KiB)" + defaults},
        {"50 MB of bad lines", [&] { std::ofstream(settings) << Repeated(badLine, 50'000'000); },
         at + ": cannot read it (larger than 64 KiB)" + defaults},
        {"saved with a byte-order mark",
         write("\xEF\xBB\xBF"
               "fullscreen = no\n"),
         ""},
        {"a NUL in a line", write(std::string("fullscreen = no\0pe\n", 19)),
         at + ":1: fullscreen: expected yes or no, got \"no\\x00pe\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(settings.parent_path());
        fs::create_directories(settings.parent_path());
        c.make();
        const Outcome run = Run({}, Headless("100 tap Return\n300 close\n"));
        std::printf("settings file %s: exit %d after %.3f s\n", c.what, run.status, run.seconds);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(Shortened(run.err), c.err);
    }
}

// A script or a replay that cannot be read ends the run before the game
// starts, with status 2 and one line; a pipe is read to its writer's end.
TEST_F(ShellRun, ScriptsAndReplaysThatCannotBeReadEndWithStatus2) {
    const fs::path folder = folder_ / "a-folder", fifo = folder_ / "fifo", big = folder_ / "big.txt";
    const fs::path marked = folder_ / "marked.txt", longWord = folder_ / "long-word.txt";
    fs::create_directory(folder);
    std::ofstream(marked) << "\xEF\xBB\xBF"
                             "100 tap Return\n300 close\n";  // as an editor saves it
    std::ofstream(longWord) << "100 tap " << std::string(1 << 20, 'K') << "\n";
    const std::string closeLine = "100 close\n";
    std::ofstream(big) << Repeated("# a comment, over and over, to make the file larger than a script may be\n",
                                   (size_t(32) << 20) + 1);
    const std::map<std::string, std::string> headless{{"CORVANEL_VIDEO", "headless"}};
    const auto input = [](const fs::path& path) {
        return std::map<std::string, std::string>{{"CORVANEL_VIDEO", "headless"}, {"CORVANEL_INPUT", path.string()}};
    };
    const struct {
        const char* what;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        int fifo;  // 0: none; 1: fed the close line; 2: fed without end
        int status;
        std::string err;
    } cases[] = {
        {"--replay a folder",
         {"--replay", folder.string()},
         headless,
         0,
         2,
         folder.string() + ": cannot read (a directory, not a file)\n"},
        {"CORVANEL_INPUT a folder",
         {},
         input(folder),
         0,
         2,
         folder.string() + ": cannot read (a directory, not a file)\n"},
        {"--replay /dev/zero",
         {"--replay", "/dev/zero"},
         headless,
         0,
         2,
         "/dev/zero: cannot read (a device, not a file)\n"},
        {"CORVANEL_INPUT /dev/zero", {}, input("/dev/zero"), 0, 2, "/dev/zero: cannot read (a device, not a file)\n"},
        {"--replay over 32 MiB",
         {"--replay", big.string()},
         headless,
         0,
         2,
         big.string() + ": cannot read (larger than 32 MiB)\n"},
        {"--replay a pipe without end",
         {"--replay", fifo.string()},
         headless,
         2,
         2,
         fifo.string() + ": cannot read (larger than 32 MiB)\n"},
        {"--replay a FIFO", {"--replay", fifo.string()}, headless, 1, 0, ""},
        {"CORVANEL_INPUT a FIFO", {}, input(fifo), 1, 0, ""},
        {"--replay a script with a byte-order mark", {"--replay", marked.string()}, headless, 0, 0, ""},
        {"--replay a megabyte-long word",
         {"--replay", longWord.string()},
         headless,
         0,
         2,
         longWord.string() + ":1: unknown key \"" + std::string(40, 'K') + "\"... (1048576 bytes)\n"},
    };
    ::signal(SIGPIPE, SIG_IGN);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(fifo);
        std::unique_ptr<FifoWriter> writer;
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            writer = std::make_unique<FifoWriter>(fifo, closeLine, c.fifo == 2);
        }
        const Outcome run = Run(c.arguments, c.environment);
        if (writer) writer->Stop();
        std::printf("%s: exit %d after %.3f s\n", c.what, run.status, run.seconds);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(Shortened(run.err), c.err);
    }
}

}  // namespace
