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
//   format with its time, in the order the program met them; lines the file
//   cannot take at once go at the next wait, and at the end the recording is
//   finished within kRecordingFinishMs;
// - a stop signal (core/stop_signals.h) ends the run at the next wait, its
//   recording finished;
// - closes, ticks, captures and the player's screenshots are carried out in
//   turn with the keys: once the program has taken every key that arrived
//   before them, and nothing it posted or its quit comes first; a capture
//   also waits until the windows have painted what they were asked to. The
//   script's next events wait until these are carried out and a released
//   tick is taken;
// - a replay's next key waits while the queue holds kMaxQueuedReplayKeys the
//   program has not taken;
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
    std::optional<session::InputScript> replay;
    // When not empty: every key pressed or released, every WM_TIMER the
    // program takes and every close is written to this file as a script.
    std::string recordPath;
};

class HostInput {
public:
    // How long the end of a run waits for a slow reader to take the recording.
    static constexpr int kRecordingFinishMs = 2000;
    // A replay's keys wait in the script while the queue holds this many the
    // program has not taken: a script of a million keys at one time costs
    // the queue no more than this.
    static constexpr size_t kMaxQueuedReplayKeys = 1024;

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
    // Ends the recording now: what waits for the file goes within
    // kRecordingFinishMs, else the recording is said incomplete and failed.
    // For every end of a run, the abrupt ones too; later calls do nothing.
    void FinishRecording() { recorder_.Finish(kRecordingFinishMs); }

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
    // A stop signal came: the run ends here, its recording finished.
    void EndIfStopped();
    void Enter(const session::ScriptEvent& arrived, uint64_t nowMs);
    void Record(const host::HostEvent& event, uint64_t nowMs);
    // A request is still to be carried out, or a released tick to be taken.
    bool Outstanding() const;

    std::optional<session::ScriptReplay> replay_;
    session::SessionRecorder recorder_;
    std::deque<Request> requests_;
};

}  // namespace plat::user
