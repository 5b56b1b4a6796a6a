// Parsing of input scripts.
#include "session/input_script.h"

#include "core/quoted_text.h"
#include "core/text_file.h"
#include "session/key_names.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

namespace plat::session {

using host::EventKind;
using host::HostEvent;
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Splits off the first word of `rest`.
std::string_view NextWord(std::string_view* rest) {
    std::string_view text = Trim(*rest);
    size_t end = 0;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    *rest = text.substr(end);
    return text.substr(0, end);
}

bool ParseTime(std::string_view word, uint64_t* time) {
    if (word.empty() || word.size() > 15) return false;
    uint64_t value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    *time = value;
    return true;
}

// One line, without its comment or blank handling; false with the reason.
bool ParseLine(std::string_view line, uint64_t previousTime, std::vector<ScriptEvent>* events,
               uint64_t* lineTime, std::string* reason) {
    std::string_view rest = line;
    std::string_view timeWord = NextWord(&rest);
    uint64_t& time = *lineTime;
    if (!ParseTime(timeWord, &time)) {
        *reason = "expected a time in milliseconds, got " + Quoted(timeWord);
        return false;
    }
    if (time < previousTime) {
        *reason = "time " + std::to_string(time) + " is earlier than the line before (" +
                  std::to_string(previousTime) + ")";
        return false;
    }
    const std::string_view action = NextWord(&rest);
    if (action == "down" || action == "up" || action == "tap" || action == "repeat") {
        const std::string_view keyName = NextWord(&rest);
        if (keyName.empty()) {
            *reason = "missing key after \"" + std::string(action) + "\"";
            return false;
        }
        const int key = VirtualKeyFromName(std::string(keyName));
        if (key == 0) {
            *reason = "unknown key " + Quoted(keyName);
            return false;
        }
        if (!Trim(rest).empty()) {
            *reason = "unexpected " + Quoted(Trim(rest)) + " after the key";
            return false;
        }
        if (action != "up") events->push_back({time, HostEvent{EventKind::KeyDown, key, action == "repeat"}, {}});
        if (action == "up") events->push_back({time, HostEvent{EventKind::KeyUp, key, false}, {}});
        if (action == "tap") events->push_back({time + 1, HostEvent{EventKind::KeyUp, key, false}, {}});
        return true;
    }
    if (action == "capture") {
        const std::string_view file = Trim(rest);
        if (file.empty()) {
            *reason = "missing file name after \"capture\"";
            return false;
        }
        events->push_back({time, HostEvent{}, std::string(file)});
        return true;
    }
    if (action == "close" || action == "tick") {
        if (!Trim(rest).empty()) {
            *reason = "unexpected " + Quoted(Trim(rest)) + " after \"" + std::string(action) + "\"";
            return false;
        }
        if (action == "close") events->push_back({time, HostEvent{EventKind::Close, 0, false}, {}});
        if (action == "tick") events->push_back({time, HostEvent{}, {}, true});
        return true;
    }
    *reason = action.empty() ? "missing event after the time"
                             : "unknown event " + Quoted(action) + " (down, up, tap, repeat, tick, capture, close)";
    return false;
}

// Far above any recording of a long session; a larger script, or a pipe
// without end, is refused rather than held in memory.
constexpr size_t kMaxScriptBytes = size_t(32) << 20;

}  // namespace

bool ParseInputScript(const std::string& text, const std::string& source, std::vector<ScriptEvent>* events,
                      std::string* error) {
    std::vector<ScriptEvent> parsed;
    // An editor's byte-order mark is no part of the first line.
    const std::vector<std::string_view> lines = SplitLines(WithoutByteOrderMark(text));
    uint64_t previousTime = 0;
    for (size_t number = 1; number <= lines.size(); ++number) {
        const std::string_view content = Trim(lines[number - 1]);
        if (content.empty() || content.front() == '#') continue;
        std::string reason;
        uint64_t time = 0;
        if (!ParseLine(content, previousTime, &parsed, &time, &reason)) {
            *error = source + ":" + std::to_string(number) + ": " + reason;
            return false;
        }
        previousTime = time;
    }
    // A tap's release may fall after the next line's events.
    std::stable_sort(parsed.begin(), parsed.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.timeMs < b.timeMs; });
    *events = std::move(parsed);
    return true;
}

bool ReadInputScript(const std::string& path, std::vector<ScriptEvent>* events, std::string* error) {
    // A pipe is taken (`--replay <(...)`, a FIFO): a script is read once, in order.
    std::string text;
    ReadFailure failure;
    if (!ReadWholeFile(path, {FileKinds::kRegularOrPipe, kMaxScriptBytes}, &text, &failure)) {
        *error = path + ": cannot read (" + failure.reason + ")";
        return false;
    }
    return ParseInputScript(text, path, events, error);
}

}  // namespace plat::session
