// The start of the host: the backend chosen from the build's table
// (host/backend_choice.h) or brought by a test, its input, and the virtual
// screen's first mode.
#include "start/host_start.h"

#include "core/diagnostics.h"
#include "core/environment.h"
#include "core/virtual_screen.h"
#include "host/backend_choice.h"
#include "host/installed_backend.h"
#include "user/host_input.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace plat {
namespace {

// The build's backend and its input as `start` and the environment ask for them.
std::unique_ptr<host::Backend> CreateChosen(HostStart& start, user::InputPlan* input, std::string* error) {
    const host::BackendEntry* entry = host::ChooseBackend(start.video, error);
    if (!entry) return nullptr;
    input->replay = std::move(start.script);
    // A replay the player asked for is read before any display is opened.
    if (!input->replay && !start.replayPath.empty()) {
        input->replay.emplace();
        if (!session::ReadInputScript(start.replayPath, &*input->replay, error)) return nullptr;
    }
    std::unique_ptr<host::Backend> backend = entry->create(error);
    if (!backend) return nullptr;
    const char* script = env::Get(env::Variable::Input);
    if (!input->replay && (entry->replays == host::Replay::Always || script)) {
        input->replay.emplace();
        if (script && !session::ReadInputScript(script, &*input->replay, error)) return nullptr;
    }
    if (!start.recordPath.empty()) {
        input->recordPath = start.recordPath;
    } else if (const char* record = env::Get(env::Variable::Record)) {
        input->recordPath = record;
    }
    return backend;
}

}  // namespace

bool StartHost(HostStart start) {
    user::InputPlan input;
    std::unique_ptr<host::Backend> backend;
    if (start.backend) {
        backend = std::move(start.backend);
        input.replay = std::move(start.script);
        input.recordPath = start.recordPath;
    } else {
        std::string error;
        if (ConfigureFromEnvironment(&error)) backend = CreateChosen(start, &input, &error);
        if (!backend) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
    }
    const host::DisplayMode mode = backend->HostDisplayMode();
    host::InstallBackend(std::move(backend));
    VirtualScreen::SetInitialMode(mode.width, mode.height, mode.bitsPerPixel);
    user::HostInput::Get().Start(std::move(input));
    return true;
}

bool RecordingFailed() { return user::HostInput::Get().RecordingFailed(); }

namespace host {

void EndForLostDisplay(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    user::HostInput::Get().FinishRecording();
    std::fflush(nullptr);
    ::_exit(1);
}

}  // namespace host

void FinishRecording() { user::HostInput::Get().FinishRecording(); }

}  // namespace plat
