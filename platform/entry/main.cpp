// The program's C entry point on Linux: reads the player's command line and
// settings, sets up the host, then runs WinMain as Windows would, and hands
// its result back as the exit status.
#include "core/environment.h"
#include "shell/launch.h"
#include "start/host_start.h"
#include "start/run_outcome.h"

#include <corvanel/platform_test.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

namespace {

// CORVANEL_REPORT_LIVE=1: what the program still holds of the layer once
// WinMain is back, so black-box tests can prove a run gave everything back.
// Window classes are left out: only the process's end unregisters them.
void ReportLiveObjects() {
    const char* wanted = plat::env::Get(plat::env::Variable::ReportLive);
    if (!wanted || std::string(wanted) != "1") return;
    const plat::testing::LiveObjects live = plat::testing::CountLiveObjects();
    std::fprintf(stderr,
                 "live after WinMain: windows=%d device-contexts=%d gdi-objects=%d directdraw-objects=%d timers=%d\n",
                 live.windows, live.deviceContexts, live.gdiObjects, live.directDrawObjects, live.timers);
}

int Run(int argc, char** argv) {
    plat::shell::Launch launch = plat::shell::PrepareLaunch(argc, argv);
    if (launch.exitStatus) return *launch.exitStatus;
    if (!plat::StartHost(std::move(launch.host))) return 2;
    if (!launch.savedChoice.empty()) std::fprintf(stderr, "%s\n", launch.savedChoice.c_str());
    // A run that ends by std::exit (a replay the program outlives) still leaves its recording whole.
    std::atexit(plat::FinishRecording);
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    const int status = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
    ReportLiveObjects();
    return plat::RunStatus(status);
}

}  // namespace

int main(int argc, char** argv) {
    plat::PrepareProcess();
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return plat::OutOfMemoryStatus();
    }
}
