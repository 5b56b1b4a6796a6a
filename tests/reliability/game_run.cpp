// The trace reading and the live-object report behind GameRun.
#include "reliability/game_run.h"
#include "support/build_paths.h"

#include <algorithm>
#include <chrono>
#include <regex>
#include <sstream>

namespace reliability {
namespace {

// Generous: the virtual clock makes a run short, but a sanitizer or a loaded
// machine slows it down. Running out means a hang.
constexpr auto kRunTimeLimit = std::chrono::seconds(120);

// getline drops each newline and a final one adds no empty entry: "a\nb\n" gives two lines, and
// empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Without a matching report every count keeps its -1, so AllZero is false and a run that died
// before reporting cannot pass as one that left nothing.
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

}  // namespace

// copy_file throws if a source is missing or the target already exists, so the run folder must
// start without these bitmaps.
GameRun::GameRun() : run_("reliability") {
    for (const char* name : test_support::kGameBitmaps) {
        std::filesystem::copy_file(std::filesystem::path(build_paths::kRunDir) / name, run_.File(name));
    }
}

RunOutcome GameRun::Run(const std::string& script, const std::map<std::string, std::string>& environment) {
    const std::filesystem::path tracePath = run_.File("trace.txt");
    std::map<std::string, std::string> settings{{"CORVANEL_TRACE", tracePath.string()}, {"CORVANEL_REPORT_LIVE", "1"}};
    // Applied last, so a caller's value replaces the default under the same name.
    for (const auto& [name, value] : environment) settings[name] = value;
    const test_support::HeadlessOutcome ran =
        run_.Run(build_paths::kExe, run_.Folder(), script, settings, kRunTimeLimit);
    RunOutcome outcome;
    outcome.exitStatus = ran.exitStatus;
    outcome.errorOutput = ran.errorOutput;
    outcome.trace = Lines(test_support::ReadWholeFile(tracePath));
    outcome.live = ParseLiveReport(outcome.errorOutput);
    return outcome;
}

// Replays the trace as a list of live windows. With GameAppWin made as 0x10, TitleWin as 0x20,
// 0x20 destroyed and GameWin made as 0x30 before the close, the result is GameAppWin, GameWin.
std::vector<std::string> WindowsAtFirstClose(const std::vector<std::string>& trace) {
    // A creation is traced when it returns, so a window made inside another's
    // creation comes first; the handles keep the bookkeeping right.
    static const std::regex created(R"re(^CreateWindowExA\("(\w+)".*\) = (0x[0-9a-f]+)$)re");
    // Only a result of 1 removes a window, so one whose destruction failed still counts as live.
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
            // Stops here because windows destroyed in answer to the close would otherwise vanish
            // from the list.
            break;
        }
    }
    std::vector<std::string> classes;
    for (const auto& window : live) classes.push_back(window.second);
    std::sort(classes.begin(), classes.end());
    return classes;
}

// rfind from position 0 tests only the start of the line, and the added parenthesis keeps longer
// names out: asking for CreateWindowEx does not count CreateWindowExA calls.
int CallsTraced(const std::vector<std::string>& trace, const std::string& function) {
    int calls = 0;
    for (const std::string& line : trace) calls += line.rfind(function + "(", 0) == 0 ? 1 : 0;
    return calls;
}

}  // namespace reliability
