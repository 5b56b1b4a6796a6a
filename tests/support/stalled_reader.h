// A reader of a FIFO that opens it and then reads nothing until Drain(), as
// a process that stopped reading; closes it when it goes.
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace test_support {

class StalledReader {
public:
    // Makes the FIFO at `path`; Valid() tells whether it is open.
    explicit StalledReader(const std::string& path) {
        if (::mkfifo(path.c_str(), 0600) == 0) fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    StalledReader(const StalledReader&) = delete;
    StalledReader& operator=(const StalledReader&) = delete;
    ~StalledReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Valid() const { return fd_ >= 0; }
    // Bytes written to the FIFO and not read.
    int Unread() const {
        int bytes = 0;
        ::ioctl(fd_, FIONREAD, &bytes);
        return bytes;
    }
    // Reads everything until the writer is gone.
    std::string Drain() {
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        std::string text;
        char chunk[65536];
        ssize_t got;
        while ((got = ::read(fd_, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(got));
        return text;
    }

private:
    int fd_ = -1;
};

}  // namespace test_support
