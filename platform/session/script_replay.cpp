/*
 * Merges three streams of input by due time: the script's events, repeats made up for a held key,
 * and the closes that follow the script. NextSource picks the earliest without changing anything;
 * NextDue reports its time, and TakeNext hands it out and moves that stream on. The caller must
 * wait until NextDue before calling TakeNext, which does not check the clock itself.
 */
#include "session/script_replay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace plat::session {

using host::EventKind;
using host::HostEvent;

ScriptReplay::ScriptReplay(InputScript script) : script_(std::move(script)) {
    // Without a script, the close is due at once.
    if (!script_.empty()) nextClose_ = script_.TimeAt(script_.size() - 1);
    ticked_ = script_.HasTicks();
    ownRepeats_ = !ticked_ && !script_.HasRepeats();
}

ScriptReplay::Source ScriptReplay::NextSource(uint64_t* time) const {
    Source source = Source::Close;
    *time = UINT64_MAX;
    if (next_ < script_.size()) {
        *time = script_.TimeAt(next_);
        source = Source::Script;
    }
    // The strict comparison lets the script win a tie, so a release due together with a repeat
    // stops it.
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

uint64_t ScriptReplay::NextDue() const {
    uint64_t due = 0;
    NextSource(&due);
    return due;
}

ScriptEvent ScriptReplay::TakeNext(uint64_t nowMs) {
    uint64_t due = 0;
    switch (NextSource(&due)) {
        case Source::Script: {
            ScriptEvent taken = script_[next_++];
            const bool key = ownRepeats_ && taken.capture.empty() && !taken.tick;
            if (key && taken.event.kind == EventKind::KeyDown) {
                repeatingKey_ = taken.event.virtualKey;
                // A press at 1000 repeats at 1500, 1533, 1566 and so on, until its release or
                // another key's press.
                nextRepeat_ = taken.timeMs + kRepeatDelayMs;
            } else if (key && taken.event.kind == EventKind::KeyUp && taken.event.virtualKey == repeatingKey_) {
                repeatingKey_ = 0;
            }
            return taken;
        }
        case Source::Repeat:
            nextRepeat_ += kRepeatIntervalMs;
            return ScriptEvent{due, HostEvent{EventKind::KeyDown, repeatingKey_, true}, {}};
        case Source::Close:
            break;
    }
    if (closesDelivered_ == kClosesAfterScript) {
        std::fprintf(stderr, "replay: the program still runs after %d close requests; stopping it\n",
                     kClosesAfterScript);
        std::exit(3);
    }
    ++closesDelivered_;
    // Counted from when this close was taken, so a late one does not bring the next on sooner.
    nextClose_ = nowMs + kCloseIntervalMs;
    return ScriptEvent{due, HostEvent{EventKind::Close, 0, false}, {}};
}

}  // namespace plat::session
