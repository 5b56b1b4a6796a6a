// The one way a host starts, for the program's entry, the tests and the test
// hooks alike: the backend, its input (replay, recording) and the virtual
// screen's first mode, set up together.
#pragma once

#include "host/backend.h"
#include "session/input_script.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// What a start asks for.
//
// The program's start leaves `backend` empty: the build's backend named
// `video` (empty: the one CORVANEL_VIDEO names, else the build's first),
// connected to its display; a replay from `script`, else the file
// `replayPath` names (read before any display is opened), else the one
// CORVANEL_INPUT names; a recording to `recordPath`, else to CORVANEL_RECORD's;
// and the test hooks CORVANEL_FAIL and CORVANEL_TRACE set.
//
// A test that brings a backend of its own sets `backend`: it is started as it
// is, with `script` and `recordPath` as the only input besides its own
// events, and the environment is not read.
struct HostStart {
    std::string video{};
    std::unique_ptr<host::Backend> backend{};
    std::optional<session::InputScript> script{};
    std::string replayPath{};
    std::string recordPath{};
};

// Starts the host, replacing any started before. On failure prints the reason
// and returns false; the program then exits with status 2.
bool StartHost(HostStart start = {});

// True once the run's recording could not be opened or a write of it failed:
// the recording stopped there, the run went on, and it ends with status 1
// unless the program's own status says more.
bool RecordingFailed();

// Finishes the run's recording now, within a bounded time: the lines a slow
// reader has not taken yet go if it takes them in time, else the recording
// is said incomplete in one line and fails. For every end of a run, abrupt
// ones too (a lost display, a stop signal); later calls do nothing.
void FinishRecording();

}  // namespace plat
