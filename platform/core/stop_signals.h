// SIGTERM, SIGINT and SIGHUP end the program promptly, whatever it is doing.
// The handler notes the signal and interrupts the wait the program may be in;
// the host's input meets it at its next wait (user/host_input.h), finishes
// the recording there and ends the run by the signal. A program that comes
// to no wait within kStopGraceSeconds, or a second signal, ends at once.
#pragma once

namespace plat {

constexpr unsigned kStopGraceSeconds = 5;

// Installs the handlers; the calling thread is the one whose waits they interrupt.
void InstallStopSignals();
// The signal that asked the program to stop, or 0.
int StopSignal();
// Ends the process by the signal StopSignal() names, as its default action
// does, so that the parent sees what ended it.
[[noreturn]] void EndByStopSignal();

}  // namespace plat
