// Where the host's input enters the window system. Every backend's events
// pass here on their way to the message queue, so that every host replays,
// records and captures alike:
// - replay: a script's events join the backend's at their times. A wait ends
//   at the next scripted time at the latest, so the headless clock jumps
//   straight to it, and a real-time host would wait just as long;
// - ticks: a script with `tick` lines holds the timers (user/timers.h); each
//   tick releases one WM_TIMER in its turn with the keys. On a slow machine
//   the ticks come late, never merged, with the same keys between them, so
//   the program runs as it did when the script was recorded;
// - recording: every key pressed, auto-repeated or released, every WM_TIMER
//   the program takes (`tick`) and every close is written in the script
//   format with its time, in the order the program met them;
// - closes, ticks, captures and the player's screenshots are carried out in
//   turn with the keys: once the program has taken every key that arrived
//   before them, and nothing it posted or its quit comes first; a capture
//   also waits until the windows have painted what they were asked to. The
//   script's next events wait until these are carried out and a released
//   tick is taken;
// - while a script is replayed, the game's input is the script's alone: the
//   backend's keys are dropped, its closes and screenshots still count.
#pragma once

#include "host/backend.h"
#include "session/input_script.h"
#include "session/script_replay.h"
#include "session/session_recorder.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace plat::user {

// What the host's input is made of besides the backend's own events.
struct InputPlan {
    // Fed in at its times; after its last event the window is closed.
    std::optional<std::vector<session::ScriptEvent>> replay;
    // When not empty: every key pressed or released, every WM_TIMER the
    // program takes and every close is written to this file as a script.
    std::string recordPath;
};

class HostInput {
public:
    static HostInput& Get();

    // From now on the input is the backend's events and what `plan` adds.
    void Start(InputPlan plan);

    // Hands the message queue whatever has arrived by now and carries out the
    // closes and captures whose turn has come. Never waits.
    void Pump();
    // Waits until something arrives or the host clock reaches `deadlineMs`;
    // true when something arrived. Keys reach the queue at once, closes and
    // captures at the next Pump.
    bool Wait(uint64_t deadlineMs);

    // True when the recording could not be opened, or once a write of it
    // failed (the recording then stopped).
    bool RecordingFailed() const { return recorder_.Failed(); }
    // Closes the recording as it stands, whole; nothing more is recorded.
    void FinishRecording();

private:
    // A close (none of the others), a capture, a screenshot or a tick, after
    // the input before `mark`.
    struct Request {
        uint64_t mark = 0;
        std::string capture;
        bool screenshot = false;
        bool tick = false;
    };
    HostInput();
    bool Arrive(host::Backend& backend, uint64_t deadlineMs);
    void Enter(const session::ScriptEvent& arrived, uint64_t nowMs);
    void Record(const host::HostEvent& event, uint64_t nowMs);
    // A request is still to be carried out, or a released tick to be taken.
    bool Outstanding() const;

    std::optional<session::ScriptReplay> replay_;
    session::SessionRecorder recorder_;
    std::deque<Request> requests_;
};

}  // namespace plat::user
