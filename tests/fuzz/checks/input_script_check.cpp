// The input-script reader on arbitrary text.
#include "checks.h"

#include "session/input_script.h"

#include <algorithm>
#include <vector>

namespace fuzz_checks {

std::string CheckInputScript(std::string_view text) {
    plat::session::InputScript events;
    std::string error;
    if (!plat::session::ParseInputScript(std::string(text), "script", &events, &error)) {
        // rfind from position 0 can match only at the start, so this is a prefix test.
        if (error.rfind("script:", 0) != 0) return "a refusal that does not name the script and line: " + error;
        return {};
    }
    if (!error.empty()) return "an error with a script taken: " + error;
    // Starts at 1 for the last line, which may lack a newline: "a\nb" counts as 2 lines and allows
    // up to 4 events.
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (events.size() > 2 * lines) return "more events than a tap on every line makes";
    const auto byTime = [](const auto& a, const auto& b) { return a.timeMs < b.timeMs; };
    // The comparison is strict, so events sharing a time pass in either order; an empty script
    // passes too.
    if (!std::is_sorted(events.begin(), events.end(), byTime)) return "events out of time order";
    for (const plat::session::ScriptEvent& event : events) {
        const bool key =
            event.event.kind == plat::host::EventKind::KeyDown || event.event.kind == plat::host::EventKind::KeyUp;
        // An event with a capture is exempt; other key events need a code from 1 to 0xFF.
        if (event.capture.empty() && key && (event.event.virtualKey <= 0 || event.event.virtualKey > 0xFF)) {
            return "a key event without a key";
        }
    }
    return {};
}

}  // namespace fuzz_checks
