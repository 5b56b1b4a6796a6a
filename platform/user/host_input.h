// Where the host's input enters the window system. Every backend's events
// pass here on their way to the message queue, so that every host replays,
// records and captures alike:
// - replay: a script's events join the backend's at their times. A wait ends
//   at the next scripted time at the latest, so the headless clock jumps
//   straight to it, and a real-time host would wait just as long;
// - recording: every key pressed or released (not auto-repeats) and every
//   close is written in the script format with the time it arrived;
// - closes, captures and the player's screenshots are carried out in turn
//   with the keys: once the program has taken every key that arrived before
//   them, and nothing it posted or its quit comes first;
// - while a script is replayed, the game's input is the script's alone: the
//   backend's keys are dropped, its closes and screenshots still count.
#pragma once

#include "host/backend.h"
#include "host/script_replay.h"
#include "host/session_recorder.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace plat::user {

class HostInput {
public:
    static HostInput& Get();

    // From now on the input is the backend's events and what `plan` adds.
    void Start(host::InputPlan plan);

    // Hands the message queue whatever has arrived by now and carries out the
    // closes and captures whose turn has come. Never waits.
    void Pump();
    // Waits until something arrives or the host clock reaches `deadlineMs`;
    // true when something arrived. Keys reach the queue at once, closes and
    // captures at the next Pump.
    bool Wait(uint64_t deadlineMs);

private:
    // A close (no capture), a capture or a screenshot, after the input before `mark`.
    struct Request {
        uint64_t mark = 0;
        std::string capture;
        bool screenshot = false;
    };
    HostInput() = default;
    bool Arrive(host::Backend& backend, uint64_t deadlineMs);
    void Enter(const host::ScriptEvent& arrived, uint64_t nowMs);
    void Record(const host::HostEvent& event, uint64_t nowMs);

    std::optional<host::ScriptReplay> replay_;
    host::SessionRecorder recorder_;
    std::deque<Request> requests_;
};

}  // namespace plat::user
