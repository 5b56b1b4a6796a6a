// The player's command line: what this run asks for, before anything starts.
#pragma once

#include <optional>
#include <string>

namespace plat::shell {

struct CommandLine {
    enum class Action { Play, Help, Version, Refuse };
    Action action = Action::Play;
    // Refuse: the one line naming what is wrong.
    std::string error;
    // Unset: the settings file (else the default) decides.
    std::optional<bool> fullscreen;
    std::optional<int> scale;
    std::optional<std::string> screenshotDir;
    // Paths as given; relative ones are the start folder's (see launch.h).
    std::string recordPath;
    std::string replayPath;
};

constexpr int kMinScale = 1;
constexpr int kMaxScale = 16;

// Options take `--name value` and `--name=value`; an unambiguous prefix of a
// name stands for it, as getopt_long allows.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// A window scale from text: a whole number from kMinScale to kMaxScale.
std::optional<int> ParseScale(const std::string& text);

}  // namespace plat::shell
