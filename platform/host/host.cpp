// The choice of backend: CORVANEL_VIDEO names one from the table below.
#include "host/backend.h"

#include "core/diagnostics.h"
#include "core/virtual_screen.h"
#include "host/headless/headless_backend.h"
#include "host/sdl/sdl_backend.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace plat::host {
namespace {

struct BackendEntry {
    const char* name;
    std::unique_ptr<Backend> (*create)(std::string* error);
};

// Every backend by its CORVANEL_VIDEO name; the first is the default.
constexpr BackendEntry kBackends[] = {
    {"sdl", &CreateSdlBackendFromEnvironment},
    {"headless", &headless::CreateFromEnvironment},
};

// Never destroyed: code running at exit may still ask for the time.
Backend* g_backend = nullptr;

std::unique_ptr<Backend> CreateChosen(std::string* error) {
    const char* wanted = std::getenv("CORVANEL_VIDEO");
    if (!wanted || !*wanted) wanted = kBackends[0].name;
    for (const BackendEntry& entry : kBackends) {
        if (std::string(wanted) == entry.name) return entry.create(error);
    }
    std::string known;
    for (const BackendEntry& entry : kBackends) known += std::string(known.empty() ? "" : ", ") + entry.name;
    *error = std::string("CORVANEL_VIDEO: unknown backend \"") + wanted + "\" (known: " + known + ")";
    return nullptr;
}

}  // namespace

Backend& Host() {
    if (!g_backend) {
        std::string error;
        std::unique_ptr<Backend> backend = CreateChosen(&error);
        if (!backend) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(2);
        }
        g_backend = backend.release();
    }
    return *g_backend;
}

void SetHost(std::unique_ptr<Backend> backend) {
    delete g_backend;
    g_backend = backend.release();
}

bool StartHost() {
    std::string error;
    std::unique_ptr<Backend> backend;
    if (ConfigureFromEnvironment(&error)) backend = CreateChosen(&error);
    if (!backend) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    const DisplayMode mode = backend->HostDisplayMode();
    SetHost(std::move(backend));
    VirtualScreen::Get().SetInitialMode(mode.width, mode.height, mode.bitsPerPixel);
    return true;
}

}  // namespace plat::host
