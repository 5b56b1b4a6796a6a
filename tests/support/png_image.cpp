/*
 * Moves pictures between PNG files and RgbImage through libpng's simplified interface, three bytes
 * a pixel, and counts the pixels in which two pictures differ. The zero row stride passed to
 * libpng means rows without padding, which is the layout RgbImage::At indexes.
 */
#include "support/png_image.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace test_support {

bool ReadPng(const std::string& path, RgbImage* image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        *error = path + ": " + png.message;
        return false;
    }
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer from it; libpng
    // converts other kinds of PNG to it in the finishing call.
    png.format = PNG_FORMAT_RGB;
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr)) {
        *error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

bool WritePng(const std::string& path, const RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
}

long CountDifferingPixels(const RgbImage& a, const RgbImage& b) {
    // A 4x3 picture against any other size gives 12, the pixel count of a alone.
    if (a.width != b.width || a.height != b.height) return static_cast<long>(a.width) * a.height;
    long differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) differing += a.At(x, y) != b.At(x, y);
    }
    return differing;
}

}  // namespace test_support
