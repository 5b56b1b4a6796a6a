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
        sink->writeErrno = errno ? errno : EIO;
        png_error(png, "write failed");
    }
}

void FlushData(png_structp) {}

// libpng's errors come back as the writer's reason, not as lines of its own.
void OnError(png_structp png, png_const_charp message) {
    Sink* sink = static_cast<Sink*>(png_get_error_ptr(png));
    if (sink->message.empty()) sink->message = message;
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
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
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
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool WritePng(const std::string& path, const PixelView& view, const RECT& requested, std::string* error) {
    RECT rect = RectIntersect(requested, view.Bounds());
    if (RectEmpty(rect)) {
        *error = "nothing to capture";
        return false;
    }
    // Hidden, and beside the picture, so that the rename stays on one disk.
    const std::filesystem::path target(path);
    std::string hidden = ".";  // appended: GCC 12 warns falsely (-Wrestrict) on "." + temporary
    hidden += target.filename().string();
    std::string temporary = (target.parent_path() / (hidden + ".XXXXXX")).string();
    const auto fail = [&](int errnum, const std::string& reason) {
        *error = "cannot write " + path + " (" + (errnum ? std::strerror(errnum) : reason) + ")";
        return false;
    };
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return fail(errno, {});
    Sink sink;
    sink.file = ::fdopen(fd, "wb");
    if (!sink.file) {
        const int errnum = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail(errnum, {});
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
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        sink.writeErrno = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return fail(sink.writeErrno, sink.message);
    }
    return true;
}

}  // namespace plat
