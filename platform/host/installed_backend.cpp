// The backend Host() returns: the one installed by the start, else a
// headless host for code that calls the Windows API without a start.
#include "host/installed_backend.h"

#include "host/headless/headless_backend.h"

namespace plat::host {
namespace {

Backend* g_backend = nullptr;

}  // namespace

Backend& Host() {
    if (!g_backend) g_backend = new headless::HeadlessBackend(DisplayMode{});
    return *g_backend;
}

void InstallBackend(std::unique_ptr<Backend> backend) {
    delete g_backend;
    g_backend = backend.release();
}

}  // namespace plat::host
