// Writes what reached the program in a session (key presses, auto-repeats and
// releases, the WM_TIMER messages it took, closes) with their times, in the
// input script format, so that a session on any host can be replayed headless.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plat::session {

// The program never waits on its recording. Each line is handed to the file
// at once, without blocking; what the file cannot take now (a pipe whose
// reader is slow) waits in a bounded buffer and goes at the next line or
// Flush(), in whole lines. The first failed write, or a buffer that fills
// because the reader takes nothing, is said in one line on stderr and ends
// the recording; a file that can be cut is cut back to its last whole line,
// so what is on disk always replays.
class SessionRecorder {
public:
    // Lines that may wait for a reader before the recording stops.
    static constexpr size_t kMaxWaitingBytes = size_t(256) << 10;

    SessionRecorder() = default;
    SessionRecorder(SessionRecorder&& other) noexcept;
    SessionRecorder& operator=(SessionRecorder&& other) noexcept;
    ~SessionRecorder();

    // False, with a reason, when the file cannot be opened.
    bool Open(const std::string& path, std::string* reason);
    bool Active() const { return fd_ >= 0; }
    // The file could not be opened, or a write failed, the reader fell too
    // far behind or did not take the end, and the recording stopped short of
    // the session.
    bool Failed() const { return failed_; }

    void KeyDown(uint64_t ms, int virtualKey);
    void KeyRepeat(uint64_t ms, int virtualKey);
    void KeyUp(uint64_t ms, int virtualKey);
    void Tick(uint64_t ms);
    void Close(uint64_t ms);

    // Hands the file what it takes now of the waiting lines. Never waits.
    void Flush();
    // Ends the recording: the waiting lines go if the file takes them within
    // `timeoutMs`; what it did not take is said in one line and fails the
    // recording. Does nothing once the recording has ended.
    void Finish(int timeoutMs);

private:
    void Line(uint64_t ms, const std::string& event);
    // Writes the waiting lines, in pieces of whole lines that a pipe takes
    // whole or not at all; false once the recording has stopped.
    bool WriteWaiting();
    void Fail(const std::string& reason);
    void Stop();

    int fd_ = -1;
    std::string path_;
    std::string waiting_;   // whole lines the file has not taken yet
    uint64_t written_ = 0;  // bytes the file took
    uint64_t whole_ = 0;    // of them, bytes of whole lines
    bool failed_ = false;
    uint64_t lastMs_ = 0;
    std::optional<uint64_t> closedAt_;
};

}  // namespace plat::session
