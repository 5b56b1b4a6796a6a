// Parsing of input scripts.
#include "session/input_script.h"

#include "core/quoted_text.h"
#include "core/text_file.h"
#include "session/key_names.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <deque>

namespace plat::session {

using host::EventKind;
using host::HostEvent;
namespace {

// Returns a view into the same characters, so the text behind it must outlive the result. Trimming
// the back also drops the carriage return of a CR LF line. The casts are needed because
// std::isspace is undefined for a negative char.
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
    // Blank text gives an empty word, which is how ParseLine notices a missing part. Otherwise
    // "120 down Left" gives "120" and leaves " down Left", whose leading blank the next call
    // trims.
    return text.substr(0, end);
}

// Takes decimal digits only and leaves *time alone on failure. The limit of 15 digits rules out
// overflow and keeps the largest value, 999999999999999, below InputScript::kLatestMs, so a parsed
// time is not capped when it is added.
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

// Puts the lines' events into the script in time order. A tap's release, a
// millisecond after its line, waits until the lines up to its time have
// come: where a stable sort of all the events by time would put it.
class TimeOrder {
public:
    explicit TimeOrder(InputScript* script) : script_(script) {}
    // The next line's events are at `time`; the releases due by then go first.
    void StartLine(uint64_t time) {
        lineTime_ = time;
        // Runs before the line adds anything, and takes releases due at exactly this time too.
        // After "100 tap A", a line "101 down A" therefore finds A's release at 101 already in the
        // script, and the new press follows it.
        Release(time);
    }
    // An event of the line; later than the line only a key's release.
    void push_back(const ScriptEvent& event) {
        if (event.timeMs <= lineTime_) {
            script_->Add(event);
        } else {
            // Time and key share one integer, the key in the low 8 bits. Appending keeps the queue
            // sorted because ParseLine refuses a time that goes back and a release is one
            // millisecond after its line.
            held_.push_back(event.timeMs << 8 | static_cast<uint8_t>(event.event.virtualKey));
        }
    }
    // Needed after the last line: no later line comes to push out a release still held, and a
    // final tap would leave its key down.
    void Finish() { Release(UINT64_MAX); }

private:
    void Release(uint64_t time) {
        while (!held_.empty() && (held_.front() >> 8) <= time) {
            script_->Add(
                {held_.front() >> 8, HostEvent{EventKind::KeyUp, static_cast<int>(held_.front() & 0xFF), false}, {}});
            held_.pop_front();
        }
    }

    InputScript* script_;
    uint64_t lineTime_ = 0;
    std::deque<uint64_t> held_;  // time << 8 | key, in time order
};

// The lines of `text`, one at a time, without their newline.
class LineReader {
public:
    explicit LineReader(std::string_view text) : rest_(text) {}
    bool Next(std::string_view* line) {
        if (rest_.empty()) return false;
        const size_t end = rest_.find('\n');
        *line = rest_.substr(0, end);
        // The last line may lack a newline. Its end is then npos, and npos + 1 would wrap to 0,
        // remove nothing and return the same line for ever.
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return true;
    }

private:
    std::string_view rest_;
};

// One line, without its comment or blank handling; false with the reason.
bool ParseLine(std::string_view line, uint64_t previousTime, TimeOrder* events, uint64_t* lineTime,
               std::string* reason) {
    std::string_view rest = line;
    std::string_view timeWord = NextWord(&rest);
    uint64_t& time = *lineTime;
    if (!ParseTime(timeWord, &time)) {
        *reason = "expected a time in milliseconds, got " + Quoted(timeWord);
        return false;
    }
    if (time < previousTime) {
        *reason =
            "time " + std::to_string(time) + " is earlier than the line before (" + std::to_string(previousTime) + ")";
        return false;
    }
    // Comes before any push_back, which compares an event with the time set here to tell a tap's
    // release from the line's own events.
    events->StartLine(time);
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
        // A tap passes through two of these: "500 tap A" adds a key-down for 65 at 500 and a
        // key-up for 65 at 501, the latter held back by TimeOrder.
        if (action != "up") events->push_back({time, HostEvent{EventKind::KeyDown, key, action == "repeat"}, {}});
        if (action == "up") events->push_back({time, HostEvent{EventKind::KeyUp, key, false}, {}});
        if (action == "tap") events->push_back({time + 1, HostEvent{EventKind::KeyUp, key, false}, {}});
        return true;
    }
    if (action == "capture") {
        // The whole rest of the line is the name, so it may contain blanks or a '#'.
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

void InputScript::Add(const ScriptEvent& event) {
    // The packed form leaves 53 bits for the time, so a larger one is capped before the shift
    // could cut off its top bits.
    uint64_t time = std::min(event.timeMs, kLatestMs);
    if (!events_.empty()) time = std::max(time, TimeAt(events_.size() - 1));
    Kind kind = Kind::Close;
    if (event.tick) {
        kind = Kind::Tick;
        ticks_ = true;
    } else if (!event.capture.empty()) {
        kind = Kind::Capture;
        // Stores the index the event is about to get, so this must happen before the push_back
        // below. Indices only grow, which keeps captures_ sorted for the binary search in
        // operator[].
        captures_.emplace_back(events_.size(), event.capture);
    } else if (event.event.kind == EventKind::KeyDown) {
        kind = event.event.repeat ? Kind::Repeat : Kind::Down;
        repeats_ = repeats_ || event.event.repeat;
    } else if (event.event.kind == EventKind::KeyUp) {
        kind = Kind::Up;
    }
    const uint64_t key = static_cast<uint8_t>(event.event.virtualKey);
    // With the time from bit 11 up, the kind in bits 8 to 10 and the key below, a release of key
    // 65 at 100 ms is 100 * 2048 + 2 * 256 + 65 = 205377.
    events_.push_back(time << kTimeShift | static_cast<uint64_t>(kind) << 8 | key);
}

// Undoes Add's packing; the index must be below size(), as nothing checks it. For 205377 the time
// is 205377 >> 11 = 100, the kind 802 & 7 = 2, a key-up, and the key 65.
ScriptEvent InputScript::operator[](size_t index) const {
    const uint64_t packed = events_[index];
    ScriptEvent event;
    event.timeMs = packed >> kTimeShift;
    const int key = static_cast<int>(packed & 0xFF);
    switch (static_cast<Kind>(packed >> 8 & 7)) {
        case Kind::Down:
            event.event = HostEvent{EventKind::KeyDown, key, false};
            break;
        case Kind::Repeat:
            event.event = HostEvent{EventKind::KeyDown, key, true};
            break;
        case Kind::Up:
            event.event = HostEvent{EventKind::KeyUp, key, false};
            break;
        case Kind::Close:
            event.event = HostEvent{EventKind::Close, 0, false};
            break;
        case Kind::Tick:
            event.tick = true;
            break;
        case Kind::Capture: {
            const auto found = std::lower_bound(captures_.begin(), captures_.end(), index,
                                                [](const auto& capture, size_t at) { return capture.first < at; });
            if (found != captures_.end() && found->first == index) event.capture = found->second;
            break;
        }
    }
    return event;
}

bool ParseInputScript(const std::string& text, const std::string& source, InputScript* events, std::string* error) {
    // Filled apart from *events, so a script refused halfway leaves the caller's one untouched.
    InputScript parsed;
    TimeOrder ordered(&parsed);
    // An editor's byte-order mark is no part of the first line.
    LineReader lines(WithoutByteOrderMark(text));
    std::string_view line;
    uint64_t previousTime = 0;
    // Blank and comment lines are counted as well, so the number in an error is the line's place
    // in the text.
    for (size_t number = 1; lines.Next(&line); ++number) {
        const std::string_view content = Trim(line);
        if (content.empty() || content.front() == '#') continue;
        std::string reason;
        uint64_t time = 0;
        if (!ParseLine(content, previousTime, &ordered, &time, &reason)) {
            *error = source + ":" + std::to_string(number) + ": " + reason;
            return false;
        }
        previousTime = time;
    }
    ordered.Finish();
    *events = std::move(parsed);
    return true;
}

bool ReadInputScript(const std::string& path, InputScript* events, std::string* error) {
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
