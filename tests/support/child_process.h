// Runs the game as a child process with extra environment, so tests judge it
// the way a player meets it: by its exit status and what it shows; and the
// servers the tests start for it (X, a window manager, a compositor).
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace test_support {

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Starts `argv` in `directory` with `environment` added to this process's.
    bool Start(const std::vector<std::string>& argv, const std::string& directory,
               const std::map<std::string, std::string>& environment, std::string* error);
    // The exit status (0-255), -1 when it did not end in time, or 128+signal.
    int Wait(int timeoutMs);
    bool Running();
    // Polls `ready` every `intervalMs` until it holds (true), the process ends
    // or `timeoutMs` has passed (false; Running() tells which).
    bool WaitUntil(const std::function<bool()>& ready, int timeoutMs, int intervalMs);
    // Asks it to end (SIGTERM), so that a server removes its sockets and lock
    // files; kills it when it has not ended within `graceMs`.
    void Stop(int graceMs = 5000);
    void Kill();
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

}  // namespace test_support
