// RGBA PNG output; no time stamp or other chunk that would differ between runs.
#include "png_file.h"

#include "byte_writer.h"
#include "source_file.h"

#include <png.h>

namespace artgen {

namespace {

// Turns a canvas into RGBA bytes, lets libpng encode them into a vector in memory, and writes that
// vector out in one step at the end. AppendBytes is the sink: libpng hands it each encoded piece,
// and it finds the vector through the io pointer. A failed encode therefore throws ArtError before
// the target path is touched.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

void NoFlush(png_structp) {}

}  // namespace

void WritePng(const std::filesystem::path& path, const Canvas& canvas) {
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(canvas.Width()) * static_cast<size_t>(canvas.Height()) * 4);
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            const bool opaque = canvas.Opaque(x, y);
            const Rgb colour = opaque ? canvas.At(x, y) : Rgb{};
            pixels.insert(pixels.end(), {colour.r, colour.g, colour.b, static_cast<uint8_t>(opaque ? 255 : 0)});
        }
    // These pointers lead into `pixels`, which must not grow or go away until png_write_image is
    // done. With a width of 3, row 1 starts at byte 1 * 3 * 4 = 12.
    std::vector<png_bytep> rows;
    for (int y = 0; y < canvas.Height(); ++y)
        rows.push_back(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(canvas.Width()) * 4);

    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // `info` is null when either create call failed, so one test covers both.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw ArtError(path.string() + ": libpng could not start");
    }
    // libpng reports its errors by longjmp; nothing here needs unwinding.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw ArtError(path.string() + ": libpng failed");
    }
    // Has to precede png_write_info, which already sends bytes to the sink.
    png_set_write_fn(png, &bytes, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.Width()), static_cast<png_uint_32>(canvas.Height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    WriteFileAtomically(path, bytes);
}

}  // namespace artgen
