#include "core/png_file.h"

#include "core/region.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

namespace plat {
namespace {

// Where libpng's output goes, and what went wrong: the first failed write's
// errno, else libpng's own message.
struct Sink {
    std::FILE* file = nullptr;
    int writeErrno = 0;
    std::string message;
};

void WriteData(png_structp png, png_bytep data, png_size_t length) {
    Sink* sink = static_cast<Sink*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, sink->file) != length) {
        // Saved before png_error, which does not return. That call also leaves "write failed" as
        // the message, but WritePng's `fail` prefers a nonzero errno.
        sink->writeErrno = errno ? errno : EIO;
        png_error(png, "write failed");
    }
}

// Passed instead of null, for which libpng would use its own flush and take the Sink for a FILE*.
// WritePng flushes the stream itself.
void FlushData(png_structp) {}

// libpng's errors come back as the writer's reason, not as lines of its own.
void OnError(png_structp png, png_const_charp message) {
    Sink* sink = static_cast<Sink*>(png_get_error_ptr(png));
    if (sink->message.empty()) sink->message = message;
    // An error handler must not return to libpng; this lands in Encode's setjmp branch.
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The pixels of `rect` as 8-bit RGB, into `sink`. False when libpng failed.
bool Encode(Sink* sink, const PixelView& view, const RECT& rect) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        sink->message = "out of memory";
        return false;
    }
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, WriteData, FlushData);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            COLORREF c = DecodePixel(view, ReadPixel(view, x, y));
            png_byte* out = &row[static_cast<size_t>(x - rect.left) * 3];
            out[0] = GetRValue(c);
            out[1] = GetGValue(c);
            out[2] = GetBValue(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

mode_t NewFileMode() {
    // umask() reports the mask only by replacing it, so it is put back at once. A mask of 022
    // gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Why a write failed: an errno, else libpng's words.
struct Failure {
    int errnum = 0;
    std::string message;
    std::string Text() const { return errnum ? std::strerror(errnum) : message; }
};

// The picture in a new hidden file beside `near`, so that the final rename
// or link stays on one disk, flushed to it. False, with why, leaves no file.
bool WriteTemporary(const std::string& near, const PixelView& view, const RECT& rect, std::string* temporary,
                    Failure* failure) {
    const std::filesystem::path target(near);
    std::string hidden = ".";  // appended: GCC 12 warns falsely (-Wrestrict) on "." + a temporary
    hidden += target.filename().string();
    *temporary = (target.parent_path() / (hidden + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary->data());
    if (fd < 0) {
        failure->errnum = errno;
        return false;
    }
    Sink sink;
    sink.file = ::fdopen(fd, "wb");
    if (!sink.file) {
        failure->errnum = errno;
        ::close(fd);
        ::unlink(temporary->c_str());
        return false;
    }
    errno = 0;
    bool written = ::fchmod(fd, NewFileMode()) == 0;
    if (written && !Encode(&sink, view, rect)) {
        written = false;
        if (!sink.writeErrno && sink.message.empty()) sink.message = "cannot encode the picture";
    }
    if (written && (std::fflush(sink.file) != 0 || ::fsync(fd) != 0)) {
        written = false;
        sink.writeErrno = errno;
    }
    if (!written && !sink.writeErrno && sink.message.empty()) sink.writeErrno = errno ? errno : EIO;
    if (std::fclose(sink.file) != 0 && written) {
        written = false;
        sink.writeErrno = errno;
    }
    if (!written) {
        ::unlink(temporary->c_str());
        failure->errnum = sink.writeErrno;
        failure->message = sink.message;
    }
    return written;
}

// Gives the file at `from` the name `to` unless a file has it, in one step:
// renameat2's RENAME_NOREPLACE, or, on a file system without it, a hard link
// and the old name removed. EEXIST when the name is taken.
int MoveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

bool CheckedRect(const PixelView& view, const RECT& requested, RECT* rect, std::string* error) {
    *rect = RectIntersect(requested, view.Bounds());
    if (!RectEmpty(*rect)) return true;
    *error = "nothing to capture";
    return false;
}

std::string CannotWrite(const std::string& path, const Failure& failure) {
    return "cannot write " + path + " (" + failure.Text() + ")";
}

// Names a picture may take before a folder is said to have none free.
constexpr int kMaxNames = 10000;

}  // namespace

bool WritePng(const std::string& path, const PixelView& view, const RECT& requested, std::string* error) {
    RECT rect;
    if (!CheckedRect(view, requested, &rect, error)) return false;
    std::string temporary;
    Failure failure;
    if (!WriteTemporary(path, view, rect, &temporary, &failure)) {
        *error = CannotWrite(path, failure);
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        failure.errnum = errno;
        ::unlink(temporary.c_str());
        *error = CannotWrite(path, failure);
        return false;
    }
    return true;
}

bool WriteNewPng(const std::function<std::string(int)>& nameFor, const PixelView& view, const RECT& requested,
                 std::string* saved, std::string* error) {
    RECT rect;
    if (!CheckedRect(view, requested, &rect, error)) return false;
    const std::string first = nameFor(1);
    std::string temporary;
    Failure failure;
    if (!WriteTemporary(first, view, rect, &temporary, &failure)) {
        *error = CannotWrite(first, failure);
        return false;
    }
    for (int number = 1; number <= kMaxNames; ++number) {
        const std::string name = number == 1 ? first : nameFor(number);
        failure.errnum = MoveWithoutReplacing(temporary, name);
        if (failure.errnum == EEXIST) continue;
        if (failure.errnum != 0) break;
        *saved = name;
        return true;
    }
    ::unlink(temporary.c_str());
    if (failure.errnum == EEXIST) failure = {0, "every name up to " + nameFor(kMaxNames) + " is taken"};
    *error = CannotWrite(first, failure);
    return false;
}

}  // namespace plat
