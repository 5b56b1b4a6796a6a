// The command line parser on arbitrary arguments.
#include "checks.h"

#include "shell/command_line.h"

#include <algorithm>
#include <vector>

namespace fuzz_checks {
namespace {

bool Same(const plat::shell::CommandLine& a, const plat::shell::CommandLine& b) {
    return a.action == b.action && a.error == b.error && a.fullscreen == b.fullscreen && a.scale == b.scale &&
           a.screenshotDir == b.screenshotDir && a.recordPath == b.recordPath && a.replayPath == b.replayPath;
}

}  // namespace

std::string CheckCommandLine(std::string_view text) {
    std::vector<std::string> arguments{"corvanel"};
    // `<=` gives a trailing NUL its empty last argument: "a\0" has size 2, so start goes 0, then
    // 2, and yields "a" and "".
    for (size_t start = 0; start <= text.size();) {
        // With no NUL left, find returns npos, the largest size_t, and min cuts it to the end of
        // the text.
        const size_t end = std::min(text.find('\0', start), text.size());
        arguments.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Empty text still goes round the loop once; dropping that empty argument leaves the program
    // name alone.
    if (text.empty()) arguments.pop_back();
    std::vector<const char*> argv;
    // Pointers are taken only once the vector has stopped growing, since a reallocation could
    // leave them dangling.
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    const int argc = static_cast<int>(argv.size());
    // Added after argc is taken, so the terminator is not counted and argv[argc] is null, as in
    // main.
    argv.push_back(nullptr);

    using Action = plat::shell::CommandLine::Action;
    const plat::shell::CommandLine line = plat::shell::ParseCommandLine(argc, argv.data());
    if ((line.action == Action::Refuse) != !line.error.empty())
        return "a refusal without a reason, or a reason without one";
    if (line.scale && (*line.scale < plat::shell::kMinScale || *line.scale > plat::shell::kMaxScale)) {
        return "a scale outside its bounds";
    }
    if (line.screenshotDir && line.screenshotDir->empty()) return "an empty screenshot folder";
    // getopt_long keeps its state in globals: a second parse must not differ.
    if (!Same(line, plat::shell::ParseCommandLine(argc, argv.data()))) return "a second parse differs";
    // getopt_long may permute argv; a moved pointer shows up as text that differs from the
    // argument at its index.
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != argv[i]) return "the arguments were changed";
    }
    return {};
}

}  // namespace fuzz_checks
