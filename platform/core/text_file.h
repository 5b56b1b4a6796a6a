// Whole files read into memory with a bound on what they may be and on their
// size, so that nothing read can stall the program or grow it without limit.
// Text is split into lines without C++ streams: the first stream made sets up
// the C++ library's locales, which then keep about half a megabyte of it
// resident for the rest of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// What a reader takes. A folder, a device or a socket is refused unopened.
enum class FileKinds {
    kRegular,        // a file on disk only: a FIFO is refused, never waited on
    kRegularOrPipe,  // also a pipe or a FIFO, read until its writer closes it
};

struct ReadLimits {
    FileKinds kinds;
    size_t maxBytes;  // a longer file is refused, not cut
};

struct ReadFailure {
    bool missing = false;  // nothing at the path
    std::string reason;    // an errno text, or what the file is: "a FIFO, not a file", "larger than 64 KiB"
};

// The whole of the file at `path`; false, with why, when it cannot be read,
// is of a kind `limits` refuses or is longer than they allow. A regular file
// is opened without blocking, so one swapped for a FIFO cannot stall us.
bool ReadWholeFile(const std::string& path, const ReadLimits& limits, std::string* text, ReadFailure* failure);
bool ReadWholeFile(const std::string& path, const ReadLimits& limits, std::vector<uint8_t>* bytes,
                   ReadFailure* failure);

// "64 KiB", "32 MiB" or "1000 bytes": a size as a reason gives it.
std::string SizeText(size_t bytes);

// The lines as std::getline gives them: split at '\n', and no empty last
// line after a final newline. The views point into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace plat
