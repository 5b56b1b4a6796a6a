/*
 * Loads a file's bytes in one go, refusing whatever is not a regular file or exceeds the caller's
 * limit. The path is checked first, then opened, and the same checks are repeated on the open
 * descriptor, since the path may name something else by then. The size found there fixes the
 * buffer, which a read loop fills. Failures leave a text in the reason and return false, and the
 * descriptor is closed on every way out.
 */
#include "gdi/regular_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::gdi {
namespace {

// Owns one descriptor and closes it when the scope ends, so each early return after the open needs
// no cleanup. Copying is deleted because two owners would close the same number twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISSOCK(mode)) return "is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    return "is not a regular file";
}

}  // namespace

bool ReadRegularFile(const char* path, size_t maxBytes, std::vector<uint8_t>* bytes, std::string* reason) {
    // Look before opening: opening a device can have effects of its own.
    struct stat info {};
    if (::stat(path, &info) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *reason = KindOf(info.st_mode);
        return false;
    }
    // O_NONBLOCK: a FIFO put in the file's place since cannot stall us.
    FileDescriptor file(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    if (::fstat(file.Get(), &info) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    // The descriptor, unlike the path, cannot come to mean another file, so this answer holds for
    // the reads below.
    if (!S_ISREG(info.st_mode)) {
        *reason = KindOf(info.st_mode);
        return false;
    }
    // The sign is tested first because a negative size would turn into a huge unsigned one. A file
    // of exactly maxBytes is accepted.
    if (info.st_size < 0 || static_cast<uint64_t>(info.st_size) > maxBytes) {
        *reason = "is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    bytes->assign(static_cast<size_t>(info.st_size), 0);
    size_t done = 0;
    // A read may return fewer bytes than asked for, so the loop goes on from done. It never asks
    // for more than the size measured above, so bytes appended meanwhile are left out.
    while (done < bytes->size()) {
        const ssize_t got = ::read(file.Get(), bytes->data() + done, bytes->size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *reason = std::strerror(errno);
            return false;
        }
        if (got == 0) break;  // the file shrank while read: keep what is there
        done += static_cast<size_t>(got);
    }
    // Cuts off the zero padding that remains if the file ended early.
    bytes->resize(done);
    return true;
}

}  // namespace plat::gdi
