/*
 * Start forks and execs, Wait collects the child by polling waitpid, and the remaining methods
 * build on Wait. A pid_ above zero means a child not yet reaped. Reaping sets it to -1 and keeps
 * the result in status_, so a later Wait returns the same answer and a later Stop or Kill sends no
 * signal to a number the system may have reused.
 */
#include "support/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace test_support {

ChildProcess::~ChildProcess() { Kill(); }

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& directory,
                         const std::map<std::string, std::string>& environment, std::string* error) {
    pid_ = fork();
    if (pid_ < 0) {
        *error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid_ == 0) {
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Start has already returned true by then, so a failed chdir (126) or exec (127) shows
        // only in Wait's result. _exit skips the exit handlers and stdio buffers copied from the
        // parent.
        _exit(127);
    }
    status_ = -1;
    return true;
}

int ChildProcess::Wait(int timeoutMs) {
    if (pid_ <= 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int raw = 0;
        pid_t done = waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            // A child ended by SIGKILL, signal 9, gives 128 + 9 = 137.
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Wait(0) polls once and may reap the child; its status stays available to a later Wait.
bool ChildProcess::Running() { return pid_ > 0 && Wait(0) == -1; }

bool ChildProcess::WaitUntil(const std::function<bool()>& ready, int timeoutMs, int intervalMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (ready()) return true;
        if (!Running() || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
}

void ChildProcess::Stop(int graceMs) {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (Wait(graceMs) == -1) Kill();
}

void ChildProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    Wait(5000);
}

}  // namespace test_support
