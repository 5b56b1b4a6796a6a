// The child process, the trace reading and the live-object report behind GameRun.
#include "reliability/game_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

namespace reliability {
namespace {

// Generous: the virtual clock makes a run short, but a sanitizer or a loaded
// machine slows it down. Running out means a hang.
constexpr auto kRunTimeLimit = std::chrono::seconds(120);

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

LiveAfterExit ParseLiveReport(const std::string& errorOutput) {
    static const std::regex report(
        R"(live after WinMain: windows=(\d+) device-contexts=(\d+) gdi-objects=(\d+) directdraw-objects=(\d+) timers=(\d+))");
    LiveAfterExit live;
    std::smatch match;
    if (std::regex_search(errorOutput, match, report)) {
        live.windows = std::stoi(match[1]);
        live.deviceContexts = std::stoi(match[2]);
        live.gdiObjects = std::stoi(match[3]);
        live.directDrawObjects = std::stoi(match[4]);
        live.timers = std::stoi(match[5]);
    }
    return live;
}

// Bare capture names become paths inside the run's folder.
std::string WithCapturePaths(const std::string& script, const std::filesystem::path& folder) {
    static const std::regex capture(R"(^(\s*\d+\s+capture\s+)([^/\s]+)\s*$)");
    std::string out;
    for (const std::string& line : Lines(script)) {
        std::smatch match;
        out += std::regex_match(line, match, capture) ? match[1].str() + (folder / match[2].str()).string() : line;
        out += '\n';
    }
    return out;
}

int WaitWithLimit(pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + kRunTimeLimit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

GameRun::GameRun() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvanel-reliability-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    for (const char* name : kBitmaps) {
        std::filesystem::copy_file(std::filesystem::path(CORVANEL_RUN_DIR) / name, folder_ / name);
    }
}

GameRun::~GameRun() {
    std::error_code ignored;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder_, ignored);
}

RunOutcome GameRun::Run(const std::string& script, const std::map<std::string, std::string>& environment) {
    const std::filesystem::path scriptPath = folder_ / "input.txt";
    const std::filesystem::path tracePath = folder_ / "trace.txt";
    const std::filesystem::path errorPath = folder_ / "stderr.txt";
    std::ofstream(scriptPath) << WithCapturePaths(script, folder_);

    RunOutcome outcome;
    const pid_t child = ::fork();
    if (child < 0) return outcome;
    if (child == 0) {
        if (::chdir(folder_.c_str()) != 0) ::_exit(126);
        for (const char* inherited : {"CORVANEL_FAIL", "CORVANEL_SCREEN"}) ::unsetenv(inherited);
        ::setenv("CORVANEL_VIDEO", "headless", 1);
        ::setenv("CORVANEL_INPUT", scriptPath.c_str(), 1);
        ::setenv("CORVANEL_TRACE", tracePath.c_str(), 1);
        ::setenv("CORVANEL_REPORT_LIVE", "1", 1);
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        const int error = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(error, 2);
        ::dup2(null, 1);
        ::dup2(null, 0);
        ::execl(CORVANEL_EXE, CORVANEL_EXE, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    outcome.exitStatus = WaitWithLimit(child);
    outcome.errorOutput = ReadWholeFile(errorPath);
    outcome.trace = Lines(ReadWholeFile(tracePath));
    outcome.live = ParseLiveReport(outcome.errorOutput);
    return outcome;
}

std::vector<std::string> WindowsAtFirstClose(const std::vector<std::string>& trace) {
    // A creation is traced when it returns, so a window made inside another's
    // creation comes first; the handles keep the bookkeeping right.
    static const std::regex created(R"re(^CreateWindowExA\("(\w+)".*\) = (0x[0-9a-f]+)$)re");
    static const std::regex destroyed(R"(^DestroyWindow\((0x[0-9a-f]+)\) = 1$)");
    static const std::regex closing(R"(^msg hwnd=(0x[0-9a-f]+) WM_CLOSE )");
    std::vector<std::pair<std::string, std::string>> live;  // handle, class
    for (const std::string& line : trace) {
        std::smatch match;
        if (std::regex_search(line, match, created)) {
            live.emplace_back(match[2], match[1]);
        } else if (std::regex_search(line, match, destroyed)) {
            std::erase_if(live, [&](const auto& window) { return window.first == match[1].str(); });
        } else if (std::regex_search(line, match, closing)) {
            break;
        }
    }
    std::vector<std::string> classes;
    for (const auto& window : live) classes.push_back(window.second);
    std::sort(classes.begin(), classes.end());
    return classes;
}

int CallsTraced(const std::vector<std::string>& trace, const std::string& function) {
    int calls = 0;
    for (const std::string& line : trace) calls += line.rfind(function + "(", 0) == 0 ? 1 : 0;
    return calls;
}

}  // namespace reliability
