// How a run of the program begins and ends around its WinMain: the signals
// the process answers, and the exit status made of the program's own, its
// recording and the memory it had.
#pragma once

namespace plat {

// Before anything else: a recording to a pipe whose reader went fails its
// write (EPIPE) instead of ending the game; SIGTERM, SIGINT and SIGHUP end
// the run promptly, its recording finished (core/stop_signals.h).
void PrepareProcess();

// The run's exit status once WinMain returned `programStatus`, its recording
// finished: the out-of-memory status (core/out_of_memory.h) if memory ran
// out anywhere; else 1 for a program that ended well without its whole
// recording on disk; else the program's.
int RunStatus(int programStatus);

// Memory ran out where no call could answer with a failure: one line, the
// recording finished, and the status to end with.
int OutOfMemoryStatus();

}  // namespace plat
