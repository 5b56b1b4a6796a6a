#include "session/session_recorder.h"

#include "session/key_names.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace plat::session {
namespace {

// False for a file that cannot be cut (a pipe, a device): it keeps what it took.
bool CutBack(int fd, uint64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0; }

// The length of the piece of `text` (whole lines, never empty text) written in
// one call: the lines that fit in PIPE_BUF, which a pipe takes whole or not
// at all, or the first line alone if it is longer.
size_t PieceLength(const std::string& text) {
    const size_t last = text.rfind('\n', PIPE_BUF - 1);
    if (last != std::string::npos) return last + 1;
    const size_t first = text.find('\n');
    return first == std::string::npos ? text.size() : first + 1;
}

int64_t MonotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

SessionRecorder::SessionRecorder(SessionRecorder&& other) noexcept { *this = std::move(other); }

SessionRecorder& SessionRecorder::operator=(SessionRecorder&& other) noexcept {
    if (this != &other) {
        Stop();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        waiting_ = std::move(other.waiting_);
        written_ = other.written_;
        whole_ = other.whole_;
        failed_ = other.failed_;
        lastMs_ = other.lastMs_;
        closedAt_ = other.closedAt_;
    }
    return *this;
}

SessionRecorder::~SessionRecorder() { Stop(); }

bool SessionRecorder::Open(const std::string& path, std::string* reason) {
    Stop();
    // Without blocking, so a FIFO nobody reads is refused (ENXIO) rather than
    // waited on for ever, and a reader that stops reading never stops the game.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd_ < 0) {
        *reason = "cannot record to " + path + ": " + std::strerror(errno);
        failed_ = true;
        return false;
    }
    path_ = path;
    waiting_ = "# recorded session: replay with corvanel --replay <this file>\n";
    Flush();
    return true;
}

void SessionRecorder::KeyDown(uint64_t ms, int virtualKey) {
    std::string name = NameOfVirtualKey(virtualKey);
    if (!name.empty()) Line(ms, "down " + name);
}

void SessionRecorder::KeyRepeat(uint64_t ms, int virtualKey) {
    std::string name = NameOfVirtualKey(virtualKey);
    if (!name.empty()) Line(ms, "repeat " + name);
}

void SessionRecorder::KeyUp(uint64_t ms, int virtualKey) {
    std::string name = NameOfVirtualKey(virtualKey);
    if (!name.empty()) Line(ms, "up " + name);
}

void SessionRecorder::Tick(uint64_t ms) { Line(ms, "tick"); }

void SessionRecorder::Close(uint64_t ms) {
    // A script's own close and the one that follows every script come together;
    // one is enough, or each record-and-replay round would add another.
    if (closedAt_ && *closedAt_ == ms) return;
    closedAt_ = ms;
    Line(ms, "close");
}

void SessionRecorder::Line(uint64_t ms, const std::string& event) {
    if (fd_ < 0) return;
    // Script times never decrease.
    if (ms < lastMs_) ms = lastMs_;
    lastMs_ = ms;
    waiting_ += std::to_string(ms) + " " + event + "\n";
    Flush();
    if (fd_ >= 0 && waiting_.size() > kMaxWaitingBytes) {
        // What the file took is whole lines: the pieces were.
        waiting_.clear();
        Fail("its reader is not keeping up");
    }
}

void SessionRecorder::Flush() {
    if (fd_ >= 0) WriteWaiting();
}

// A line goes out as soon as it happened, so that it is on disk whole at once
// and a failure is met on the line it cuts.
bool SessionRecorder::WriteWaiting() {
    while (!waiting_.empty()) {
        const size_t length = PieceLength(waiting_);
        const ssize_t wrote = ::write(fd_, waiting_.data(), length);
        if (wrote > 0) {
            const size_t taken = static_cast<size_t>(wrote);
            const size_t lastEnd = waiting_.rfind('\n', taken - 1);
            if (lastEnd != std::string::npos) whole_ = written_ + lastEnd + 1;
            written_ += taken;
            waiting_.erase(0, taken);
            continue;
        }
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        const int error = wrote < 0 ? errno : EIO;
        // A part of a line would not replay.
        if (written_ > whole_) CutBack(fd_, whole_);
        waiting_.clear();
        Fail(std::strerror(error));
        return false;
    }
    return true;
}

void SessionRecorder::Finish(int timeoutMs) {
    if (fd_ < 0) return;
    const int64_t deadline = MonotonicMs() + timeoutMs;
    while (WriteWaiting() && !waiting_.empty()) {
        const int64_t left = deadline - MonotonicMs();
        if (left <= 0) break;
        pollfd ready{fd_, POLLOUT, 0};
        if (::poll(&ready, 1, static_cast<int>(left)) == 0) break;
    }
    if (fd_ < 0) return;
    if (!waiting_.empty()) {
        const auto lines = std::count(waiting_.begin(), waiting_.end(), '\n');
        std::fprintf(stderr, "recording to %s incomplete: its reader did not take the last %ld lines\n", path_.c_str(),
                     static_cast<long>(lines));
        failed_ = true;
    }
    Stop();
}

void SessionRecorder::Fail(const std::string& reason) {
    std::fprintf(stderr, "recording to %s stopped: %s\n", path_.c_str(), reason.c_str());
    failed_ = true;
    Stop();
}

void SessionRecorder::Stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    waiting_.clear();
}

}  // namespace plat::session
