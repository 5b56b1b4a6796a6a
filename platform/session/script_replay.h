// A script played back on the host's clock: its events at their times, the
// auto-repeat of a key it holds down (unless it says itself when keys
// repeat), and the closes that end every replay.
// The events come in the same order however late they are taken: a repeat
// is timed from its key's time in the script, not from when it was taken.
#pragma once

#include "session/input_script.h"

#include <cstdint>
#include <vector>

namespace plat::session {

class ScriptReplay {
public:
    // Auto-repeat of a held key, as a keyboard does it.
    static constexpr uint64_t kRepeatDelayMs = 500;
    static constexpr uint64_t kRepeatIntervalMs = 33;
    // After the script, a close; while the program keeps running, again this
    // often at this interval, and then the run is stopped with exit status 3.
    static constexpr int kClosesAfterScript = 5;
    static constexpr uint64_t kCloseIntervalMs = 1000;

    explicit ScriptReplay(InputScript script);

    // True when the script has `tick` lines: the program's timers then tick
    // when it says so, never on their own.
    bool Ticked() const { return ticked_; }
    // A script with `tick` or `repeat` lines, as every recording, holds the
    // auto-repeats of its keys: the replay adds none of its own.

    // When the next event is due. There is always one: the closes after the script.
    uint64_t NextDue() const;
    // The next event; the clock stands at `nowMs`, at or past NextDue().
    // Stops the run with exit status 3 instead of a close beyond the last.
    ScriptEvent TakeNext(uint64_t nowMs);

private:
    enum class Source { Script, Repeat, Close };
    // On equal times the script goes first, then a repeat, then a close.
    Source NextSource(uint64_t* time) const;

    InputScript script_;
    bool ticked_ = false;
    bool ownRepeats_ = true;
    size_t next_ = 0;
    int repeatingKey_ = 0;
    uint64_t nextRepeat_ = 0;
    int closesDelivered_ = 0;
    uint64_t nextClose_ = 0;
};

}  // namespace plat::session
