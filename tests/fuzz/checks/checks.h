// What the fuzzers check of one input to each of the text readers: empty when
// the reader behaved, else what it did wrong. The fuzzers stop on a wrong
// answer; the suite replays the seeds and every kept finding through the same
// checks (tests/reliability/text_fuzz_regressions_test.cpp).
#pragma once

#include <string>
#include <string_view>

namespace fuzz_checks {

// The settings file as a player may leave it: loaded, then saved with a
// change, which must read back as saved.
std::string CheckSettings(std::string_view text);
// An input script (CORVANEL_INPUT, --replay).
std::string CheckInputScript(std::string_view text);
// A command line, its arguments separated by NUL bytes.
std::string CheckCommandLine(std::string_view text);

struct Target {
    const char* name;  // its folder under tests/fuzz/seeds and tests/fuzz/regressions
    std::string (*check)(std::string_view);
};
inline constexpr Target kTargets[] = {
    {"settings", CheckSettings},
    {"input_script", CheckInputScript},
    {"command_line", CheckCommandLine},
};

}  // namespace fuzz_checks
