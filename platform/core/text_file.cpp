/*
 * Reads a whole file into a string or byte vector under a size limit, and also words sizes and
 * splits text into lines. Both public readers run one template, which checks the path's kind with
 * stat, opens it, checks the opened descriptor with fstat, then reads in chunks. Two helpers fill
 * the ReadFailure and return false, so a failing step can return their result directly. On failure
 * the buffer is left empty.
 */
#include "core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {
namespace {

// Closes its descriptor on whichever return leaves ReadInto. Copying is barred because two owners
// would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

bool Accepted(mode_t mode, FileKinds kinds) {
    return S_ISREG(mode) || (kinds == FileKinds::kRegularOrPipe && S_ISFIFO(mode));
}

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory, not a file";
    if (S_ISFIFO(mode)) return "a FIFO, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    return "not a regular file";
}

bool Refuse(ReadFailure* failure, std::string reason) {
    failure->missing = false;
    failure->reason = std::move(reason);
    return false;
}

// Has to run before another call can overwrite errno. A return statement builds its value before
// locals are destroyed, so the close in ~Descriptor comes too late to disturb it.
bool SystemFailure(ReadFailure* failure) {
    failure->missing = errno == ENOENT;
    failure->reason = std::strerror(errno);
    return false;
}

template <class Buffer>
bool ReadInto(const std::string& path, const ReadLimits& limits, Buffer* out, ReadFailure* failure) {
    out->clear();
    // Look before opening: opening a device can have effects of its own, and
    // opening a FIFO waits for its writer.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return SystemFailure(failure);
    if (!Accepted(info.st_mode, limits.kinds)) return Refuse(failure, KindOf(info.st_mode));
    // A FIFO the caller takes is waited on: its writer may come after us.
    // Anything else opens without blocking, in case a FIFO took its place.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (S_ISFIFO(info.st_mode) ? 0 : O_NONBLOCK);
    int fd;
    // A signal that arrives while the open waits for a FIFO's writer ends it with EINTR, which is
    // no failure of the file.
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    Descriptor file(fd);
    if (file.Get() < 0) return SystemFailure(failure);
    // The path may have been given to something else since stat, so from here on kind and size
    // come from the open descriptor.
    if (::fstat(file.Get(), &info) != 0) return SystemFailure(failure);
    if (!Accepted(info.st_mode, limits.kinds)) return Refuse(failure, KindOf(info.st_mode));
    const std::string tooLarge = "larger than " + SizeText(limits.maxBytes);
    if (S_ISREG(info.st_mode)) {
        if (static_cast<uint64_t>(info.st_size) > limits.maxBytes) return Refuse(failure, tooLarge);
        out->reserve(static_cast<size_t>(info.st_size));
    } else {
        // A pipe reads until its writer is done.
        ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);
    }
    // The size can change while the file is read: the bound holds for what is read.
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            out->clear();
            return SystemFailure(failure);
        }
        if (got == 0) return true;
        // With a limit of 65536 bytes, four full chunks fit exactly and one more byte is refused.
        if (out->size() + static_cast<size_t>(got) > limits.maxBytes) {
            out->clear();
            out->shrink_to_fit();
            return Refuse(failure, tooLarge);
        }
        out->insert(out->end(), chunk, chunk + got);
    }
}

}  // namespace

bool ReadWholeFile(const std::string& path, const ReadLimits& limits, std::string* text, ReadFailure* failure) {
    return ReadInto(path, limits, text, failure);
}

bool ReadWholeFile(const std::string& path, const ReadLimits& limits, std::vector<uint8_t>* bytes,
                   ReadFailure* failure) {
    return ReadInto(path, limits, bytes, failure);
}

// Only exact multiples take a larger unit, so nothing is rounded: 65536 gives "64 KiB" but 1536
// gives "1536 bytes". MiB is tried first because its multiples are multiples of KiB too.
std::string SizeText(size_t bytes) {
    constexpr size_t kKiB = 1024, kMiB = kKiB * 1024;
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        // Without a newline the rest is the last line; npos + 1 would wrap to 0, remove nothing
        // and loop forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

}  // namespace plat
