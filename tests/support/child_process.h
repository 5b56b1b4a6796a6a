// Runs the game as a child process with extra environment, so tests judge it
// the way a player meets it: by its exit status and what it shows.
#pragma once

#include <sys/types.h>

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
    void Kill();
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

}  // namespace test_support
