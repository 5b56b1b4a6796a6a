/*
 * Turns the program's arguments into a CommandLine that PrepareLaunch acts on. ParseCommandLine
 * lets getopt_long walk a private copy of them, stores each value, and gives up at the first bad
 * option or value with a Refuse result carrying one line of text. Nothing is printed here.
 * ParseScale also serves the settings file, so both sources accept the same scales.
 */
#include "shell/command_line.h"

#include "core/quoted_text.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat::shell {
namespace {

// Starts at 1 so that an optopt of 0 can still mean an unknown long option. The codes also stay
// below the printable characters, so the range test on optopt can't mistake a short option's
// letter for one of them.
enum Code { kHelp = 1, kVersion, kFullscreen, kWindow, kScale, kRecord, kReplay, kScreenshotDir };

constexpr option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"fullscreen", no_argument, nullptr, kFullscreen},
    {"window", no_argument, nullptr, kWindow},
    {"scale", required_argument, nullptr, kScale},
    {"record", required_argument, nullptr, kRecord},
    {"replay", required_argument, nullptr, kReplay},
    {"screenshot-dir", required_argument, nullptr, kScreenshotDir},
    {nullptr, 0, nullptr, 0},
};

std::string NameOf(int code) {
    for (const option& known : kOptions) {
        // The closing entry has a null name, which must not reach the string.
        if (known.name && known.val == code) return std::string("--") + known.name;
    }
    return "?";
}

// The argument as written, without a value joined by '='.
std::string Written(const char* argument) {
    const std::string text = argument ? argument : "";
    return text.substr(0, text.find('='));
}

CommandLine Refuse(std::string error) {
    CommandLine refused;
    refused.action = CommandLine::Action::Refuse;
    refused.error = std::move(error);
    return refused;
}

}  // namespace

std::optional<int> ParseScale(const std::string& text) {
    // At most two digits, so atoi can't overflow. "08" passes as 8; "+4", " 4" and "016" are
    // refused here, "0" and "17" by the range below.
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int scale = std::atoi(text.c_str());
    if (scale < kMinScale || scale > kMaxScale) return std::nullopt;
    return scale;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    // getopt_long reorders its argv and keeps its state in globals: it gets a
    // copy, and optind = 0 starts it afresh on every call.
    std::vector<std::string> copies(argv, argv + argc);
    std::vector<char*> args;
    // These pointers reach into the strings of `copies`, which must not grow or change from here
    // on.
    for (std::string& copy : copies) args.push_back(copy.data());
    args.push_back(nullptr);
    optind = 0;
    // Silences getopt_long's own messages; the refusal text replaces them.
    opterr = 0;

    CommandLine line;
    bool help = false, version = false;
    for (;;) {
        // The leading colon makes a missing value return ':' instead of '?', and no short options
        // are declared.
        const int code = getopt_long(argc, args.data(), ":", kOptions, nullptr);
        if (code == -1) break;
        const std::string value = optarg ? optarg : "";
        switch (code) {
            case kHelp:
                help = true;
                break;
            case kVersion:
                version = true;
                break;
            case kFullscreen:
                line.fullscreen = true;
                break;
            case kWindow:
                // False rather than unset, so it overrides a saved full screen. The later of
                // --window and --fullscreen wins.
                line.fullscreen = false;
                break;
            case kScale:
                line.scale = ParseScale(value);
                if (!line.scale) {
                    return Refuse("--scale: expected a whole number from 1 to 16, got " + Quoted(value));
                }
                break;
            case kRecord:
            case kReplay:
            case kScreenshotDir:
                // `--record=` gets this far with an empty value.
                if (value.empty()) return Refuse(NameOf(code) + ": expected a path, got nothing");
                if (code == kRecord)
                    line.recordPath = value;
                else if (code == kReplay)
                    line.replayPath = value;
                else
                    line.screenshotDir = value;
                break;
            case ':':
                return Refuse(NameOf(optopt) + ": missing value");
            default:
                // optopt names a long option given a value it does not take, a
                // letter an unknown short option; 0 an unknown or ambiguous long one.
                if (optopt >= kHelp && optopt <= kScreenshotDir) return Refuse(NameOf(optopt) + ": takes no value");
                if (optopt != 0)
                    return Refuse("unrecognised option " + Quoted(std::string("-") + static_cast<char>(optopt)));
                // optind has already moved past the offending argument.
                return Refuse("unrecognised option " + Quoted(Written(args[optind - 1])));
        }
    }
    if (optind < argc) return Refuse("unexpected argument " + Quoted(args[optind]));
    // Decided after the loop, so a bad option following --help is still refused.
    if (help)
        line.action = CommandLine::Action::Help;
    else if (version)
        line.action = CommandLine::Action::Version;
    return line;
}

}  // namespace plat::shell
