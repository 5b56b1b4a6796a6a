/*
 * Wraps a run from signal setup to exit status; both status functions finish the recording before
 * they return, since finishing can itself turn it into a failed one.
 */
#include "start/run_outcome.h"

#include "core/out_of_memory.h"
#include "core/stop_signals.h"
#include "start/host_start.h"

#include <csignal>

namespace plat {

void PrepareProcess() {
    std::signal(SIGPIPE, SIG_IGN);
    InstallStopSignals();
}

int RunStatus(int programStatus) {
    FinishRecording();
    if (MemoryRanOut()) return kOutOfMemoryStatus;
    if (programStatus == 0 && RecordingFailed()) return 1;
    return programStatus;
}

int OutOfMemoryStatus() {
    ReportOutOfMemory();
    FinishRecording();
    return kOutOfMemoryStatus;
}

}  // namespace plat
