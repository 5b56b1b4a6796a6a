// The headless host's clock and event source.
#include "host/headless/headless_backend.h"

#include "host/headless/screen_mode.h"

#include <cstdio>
#include <cstdlib>

namespace plat::host::headless {

HeadlessBackend::HeadlessBackend(DisplayMode mode, std::vector<ScriptEvent> script)
    : mode_(mode), script_(std::move(script)) {
    // Without a script, the close is due at once.
    if (!script_.empty()) nextClose_ = script_.back().timeMs;
}

HeadlessBackend::Source HeadlessBackend::NextSource(uint64_t* time) const {
    // On equal times the script goes first, then a repeat, then a close.
    Source source = Source::Close;
    *time = UINT64_MAX;
    if (next_ < script_.size()) {
        *time = script_[next_].timeMs;
        source = Source::Script;
    }
    if (repeatingKey_ && nextRepeat_ < *time) {
        *time = nextRepeat_;
        source = Source::Repeat;
    }
    if (next_ >= script_.size() && nextClose_ < *time) {
        *time = nextClose_;
        source = Source::Close;
    }
    return source;
}

bool HeadlessBackend::WaitEvent(uint64_t deadlineMs, HostEvent* event) {
    uint64_t due = 0;
    const Source source = NextSource(&due);
    if (due > deadlineMs) {
        // Nothing comes before the deadline: the clock jumps straight to it.
        if (deadlineMs > now_) now_ = deadlineMs;
        return false;
    }
    if (due > now_) now_ = due;
    switch (source) {
        case Source::Script:
            *event = script_[next_++].event;
            if (event->kind == EventKind::KeyDown) {
                repeatingKey_ = event->virtualKey;
                nextRepeat_ = now_ + kRepeatDelayMs;
            } else if (event->kind == EventKind::KeyUp && event->virtualKey == repeatingKey_) {
                repeatingKey_ = 0;
            }
            break;
        case Source::Repeat:
            *event = HostEvent{EventKind::KeyDown, repeatingKey_, true, {}};
            nextRepeat_ += kRepeatIntervalMs;
            break;
        case Source::Close:
            if (closesDelivered_ == kClosesAfterScript) {
                std::fprintf(stderr, "headless: the program still runs after %d close requests; stopping it\n",
                             kClosesAfterScript);
                std::exit(3);
            }
            ++closesDelivered_;
            nextClose_ = now_ + kCloseIntervalMs;
            *event = HostEvent{EventKind::Close, 0, false, {}};
            break;
    }
    return true;
}

std::unique_ptr<Backend> CreateFromEnvironment(std::string* error) {
    DisplayMode mode;
    if (const char* screen = std::getenv("CORVANEL_SCREEN")) {
        if (!ParseScreenMode(screen, &mode, error)) return nullptr;
    }
    std::vector<ScriptEvent> script;
    if (const char* input = std::getenv("CORVANEL_INPUT")) {
        if (!ReadInputScript(input, &script, error)) return nullptr;
    }
    return std::make_unique<HeadlessBackend>(mode, std::move(script));
}

}  // namespace plat::host::headless
