/*
 * Each run writes its script into the run's folder, forks, and executes the program with standard
 * error going to a file there. The parent waits with a limit and reads that file only once the
 * child is gone. The constructor makes the folder and the destructor removes it with all it holds,
 * so captures must be read while the object lives.
 */
#include "support/headless_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {
namespace {

std::string WithCapturePaths(const std::string& script, const std::filesystem::path& folder) {
    // With folder /tmp/x, "12 capture a.bmp" becomes "12 capture /tmp/x/a.bmp". A name holding a
    // slash does not match, so its line passes unchanged.
    static const std::regex capture(R"(^(\s*\d+\s+capture\s+)([^/\s]+)\s*$)");
    std::istringstream lines(script);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        out += std::regex_match(line, match, capture) ? match[1].str() + (folder / match[2].str()).string() : line;
        out += '\n';
    }
    return out;
}

// Runs in the child between fork and exec.
void DropInheritedSettings() {
    // Names are gathered first, because unsetenv rearranges the array that environ walks.
    std::vector<std::string> names;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("CORVANEL_", 0) == 0) names.push_back(variable.substr(0, variable.find('=')));
    }
    for (const std::string& name : names) ::unsetenv(name.c_str());
}

// Gives -1 both for a child killed at the limit and for one that a signal ended. The blocking
// waitpid after SIGKILL reaps it, so no zombie stays behind.
int WaitWithLimit(pid_t child, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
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

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

HeadlessRun::HeadlessRun(const std::string& purpose) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("corvanel-" + purpose + "-XXXXXX")).string();
    // mkdtemp writes the unique name over the six X's in place, so it needs a writable buffer.
    folder_ = ::mkdtemp(pattern.data());
}

HeadlessRun::~HeadlessRun() {
    std::error_code ignored;
    // A test may have taken its rights away to make a file unreadable.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder_, ignored);
}

HeadlessOutcome HeadlessRun::Run(const std::string& program, const std::filesystem::path& workingDirectory,
                                 const std::string& script, const std::map<std::string, std::string>& environment,
                                 std::chrono::seconds limit) {
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the child starts.
    std::ofstream(ScriptPath()) << WithCapturePaths(script, folder_);
    const std::filesystem::path errorPath = folder_ / "stderr.txt";
    HeadlessOutcome outcome;
    const pid_t child = ::fork();
    if (child < 0) return outcome;
    if (child == 0) {
        if (::chdir(workingDirectory.c_str()) != 0) ::_exit(126);
        // The order matters: inherited settings go first, then the defaults are set, and the
        // caller's environment comes last so that it can override them.
        DropInheritedSettings();
        ::setenv("CORVANEL_VIDEO", "headless", 1);
        ::setenv("CORVANEL_INPUT", ScriptPath().c_str(), 1);
        // The player's own settings file stays out of tests.
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        // A file, unlike a pipe, cannot fill up and block the child while the parent waits without
        // reading.
        const int error = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(error, 2);
        ::dup2(null, 1);
        ::dup2(null, 0);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    outcome.exitStatus = WaitWithLimit(child, limit);
    outcome.errorOutput = ReadWholeFile(errorPath);
    return outcome;
}

}  // namespace test_support
