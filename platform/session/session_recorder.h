// Writes what reached the program in a session (key presses, auto-repeats and
// releases, the WM_TIMER messages it took, closes) with their times, in the
// input script format, so that a session on any host can be replayed headless.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plat::session {

// Each line goes to the file in one write, checked; the first failed write
// is said in one line on stderr and ends the recording, with the file cut
// back to its last whole line, so what is on disk always replays.
class SessionRecorder {
public:
    SessionRecorder() = default;
    SessionRecorder(SessionRecorder&& other) noexcept;
    SessionRecorder& operator=(SessionRecorder&& other) noexcept;
    ~SessionRecorder();

    // False, with a reason, when the file cannot be opened.
    bool Open(const std::string& path, std::string* reason);
    bool Active() const { return fd_ >= 0; }
    // The file could not be opened, or a write failed and the recording
    // stopped short of the session.
    bool Failed() const { return failed_; }

    void KeyDown(uint64_t ms, int virtualKey);
    void KeyRepeat(uint64_t ms, int virtualKey);
    void KeyUp(uint64_t ms, int virtualKey);
    void Tick(uint64_t ms);
    void Close(uint64_t ms);

private:
    void Line(uint64_t ms, const std::string& event);
    void Write(const std::string& text);
    void Stop();

    int fd_ = -1;
    std::string path_;
    uint64_t whole_ = 0;  // bytes written as whole lines
    bool failed_ = false;
    uint64_t lastMs_ = 0;
    std::optional<uint64_t> closedAt_;
};

}  // namespace plat::session
