// Only async-signal-safe calls in the handlers: pthread_self, pthread_kill,
// alarm, sigaction and raise.
#include "core/stop_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace plat {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t stopSignal = 0;
pthread_t waitingThread;

void SetAction(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait the signal interrupts returns at once.
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
}

[[noreturn]] void RaiseWithDefault(int signal) {
    SetAction(signal, SIG_DFL);
    raise(signal);
    // Not reached: a stop signal's default action ends the process.
    std::_Exit(128 + signal);
}

void OnGraceOver(int) { RaiseWithDefault(stopSignal); }

void OnStopSignal(int signal) {
    // The thread whose waits count may be in one: it must see the signal itself.
    if (!pthread_equal(pthread_self(), waitingThread)) {
        pthread_kill(waitingThread, signal);
        return;
    }
    if (stopSignal != 0) RaiseWithDefault(signal);
    stopSignal = signal;
    SetAction(SIGALRM, OnGraceOver);
    alarm(kStopGraceSeconds);
}

}  // namespace

void InstallStopSignals() {
    waitingThread = pthread_self();
    for (int signal : kStopSignals) SetAction(signal, OnStopSignal);
}

int StopSignal() { return stopSignal; }

void EndByStopSignal() { RaiseWithDefault(stopSignal != 0 ? stopSignal : SIGTERM); }

}  // namespace plat
