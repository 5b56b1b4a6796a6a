#include "session/session_recorder.h"

#include "session/key_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace plat::session {
namespace {

// False for a file that cannot be cut (a pipe, a device): it keeps what it took.
bool CutBack(int fd, uint64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0; }

}  // namespace

SessionRecorder::SessionRecorder(SessionRecorder&& other) noexcept { *this = std::move(other); }

SessionRecorder& SessionRecorder::operator=(SessionRecorder&& other) noexcept {
    if (this != &other) {
        Stop();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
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
    // waited on for ever; writes then block as usual, each checked.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    if (fd_ < 0) {
        *reason = "cannot record to " + path + ": " + std::strerror(errno);
        failed_ = true;
        return false;
    }
    path_ = path;
    Write("# recorded session: replay with corvanel --replay <this file>\n");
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
    // Script times never decrease.
    if (ms < lastMs_) ms = lastMs_;
    lastMs_ = ms;
    Write(std::to_string(ms) + " " + event + "\n");
}

// Unbuffered, so that a line is on disk whole as soon as it happened and a
// failure is met on the line it cuts.
void SessionRecorder::Write(const std::string& text) {
    if (fd_ < 0) return;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd_, text.data() + done, text.size() - done);
        if (wrote > 0) {
            done += static_cast<size_t>(wrote);
        } else if (wrote < 0 && errno == EINTR) {
            continue;
        } else {
            const int error = wrote < 0 ? errno : EIO;
            std::fprintf(stderr, "recording to %s stopped: %s\n", path_.c_str(), std::strerror(error));
            // A part of a line would not replay.
            if (done > 0) CutBack(fd_, whole_);
            failed_ = true;
            Stop();
            return;
        }
    }
    whole_ += text.size();
}

void SessionRecorder::Stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace plat::session
