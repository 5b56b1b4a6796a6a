// Writes what reached the program in a session (key presses and releases,
// closes) with their times, in the input script format, so that a session on
// any host can be replayed headless.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace plat::host {

class SessionRecorder {
public:
    // False, with a reason, when the file cannot be written.
    bool Open(const std::string& path, std::string* reason);
    bool Active() const { return file_ != nullptr; }

    void KeyDown(uint64_t ms, int virtualKey);
    void KeyUp(uint64_t ms, int virtualKey);
    void Close(uint64_t ms);

private:
    void Line(uint64_t ms, const std::string& event);
    struct FileCloser {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<FILE, FileCloser> file_;
    uint64_t lastMs_ = 0;
    std::optional<uint64_t> closedAt_;
};

}  // namespace plat::host
