// The choice of backend (CORVANEL_VIDEO names one of the build's table,
// host/backend_table.h) and the start of the host.
#include "host/backend.h"

#include "core/diagnostics.h"
#include "core/virtual_screen.h"
#include "host/backend_table.h"
#include "session/input_script.h"
#include "user/host_input.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace plat::host {
namespace {

// Never destroyed: code running at exit may still ask for the time.
Backend* g_backend = nullptr;

// The backend and its input as the request and the environment ask for them:
// CORVANEL_VIDEO, the backend's own settings, and the request's paths, else
// CORVANEL_INPUT and CORVANEL_RECORD.
std::unique_ptr<Backend> CreateChosen(const HostRequest& request, bool checked, InputPlan* input, std::string* error) {
    const char* wanted = std::getenv("CORVANEL_VIDEO");
    if (!wanted || !*wanted) wanted = Backends()[0].name;
    for (const BackendEntry& entry : Backends()) {
        if (std::string(wanted) != entry.name) continue;
        // A replay the player asked for is read before any display is opened.
        if (!request.replayPath.empty()) {
            input->replay.emplace();
            if (!ReadInputScript(request.replayPath, &*input->replay, error)) return nullptr;
        }
        std::unique_ptr<Backend> backend =
            !checked && entry.createUnchecked ? entry.createUnchecked() : entry.create(error);
        if (!backend) return nullptr;
        const char* script = std::getenv("CORVANEL_INPUT");
        if (!input->replay && (entry.replays == Replay::Always || script)) {
            input->replay.emplace();
            if (script && !ReadInputScript(script, &*input->replay, error)) return nullptr;
        }
        if (!request.recordPath.empty()) {
            input->recordPath = request.recordPath;
        } else if (const char* record = std::getenv("CORVANEL_RECORD")) {
            input->recordPath = record;
        }
        return backend;
    }
    std::string known;
    for (const BackendEntry& entry : Backends()) known += std::string(known.empty() ? "" : ", ") + entry.name;
    *error = std::string("CORVANEL_VIDEO: unknown backend \"") + wanted + "\" (known: " + known + ")";
    return nullptr;
}

}  // namespace

Backend& Host() {
    if (!g_backend) {
        InputPlan input;
        std::string error;
        std::unique_ptr<Backend> backend = CreateChosen({}, false, &input, &error);
        if (!backend) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(2);
        }
        g_backend = backend.release();
        user::HostInput::Get().Start(std::move(input));
    }
    return *g_backend;
}

void SetHost(std::unique_ptr<Backend> backend) {
    delete g_backend;
    g_backend = backend.release();
    user::HostInput::Get().Start({});
}

void InstallHost(std::unique_ptr<Backend> backend, InputPlan input) {
    const DisplayMode mode = backend->HostDisplayMode();
    SetHost(std::move(backend));
    VirtualScreen::Get().SetInitialMode(mode.width, mode.height, mode.bitsPerPixel);
    user::HostInput::Get().Start(std::move(input));
}

bool StartHost(const HostRequest& request) {
    std::string error;
    InputPlan input;
    std::unique_ptr<Backend> backend;
    if (ConfigureFromEnvironment(&error)) backend = CreateChosen(request, true, &input, &error);
    if (!backend) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    InstallHost(std::move(backend), std::move(input));
    return true;
}

bool RecordingFailed() { return user::HostInput::Get().RecordingFailed(); }

}  // namespace plat::host
