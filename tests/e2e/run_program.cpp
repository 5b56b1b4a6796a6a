// The PNG and bitmap reading of the end-to-end tests, and their runs.
#include "e2e/run_program.h"

#include <chrono>

#include "support/build_paths.h"
#include "support/png_image.h"

namespace e2e {
namespace {

using test_support::ReadWholeFile;

// Reads four bytes, lowest first; the caller makes sure that at + 3 is inside the data. Each char
// goes through uint8_t because a signed one of 0x80 or more would extend its sign over the higher
// bytes.
uint32_t Le32(const std::string& data, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(data[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(data[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(data[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(data[at + 3])) << 24;
}

}  // namespace

// On failure the image comes back empty with width 0 and the reason is dropped, so callers check
// the size before they call At.
Image ReadPng(const std::filesystem::path& path) {
    test_support::RgbImage rgb;
    std::string error;
    Image image;
    if (!test_support::ReadPng(path.string(), &rgb, &error)) return image;
    image.width = rgb.width;
    image.height = rgb.height;
    image.pixels.resize(static_cast<size_t>(rgb.width) * rgb.height);
    for (int y = 0; y < rgb.height; ++y) {
        for (int x = 0; x < rgb.width; ++x) image.pixels[static_cast<size_t>(y) * rgb.width + x] = rgb.At(x, y);
    }
    return image;
}

Image ReadBmp(const std::filesystem::path& path) {
    const std::string data = ReadWholeFile(path);
    Image image;
    // 54 bytes are the 14-byte file header and the 40-byte info header, which covers each fixed
    // offset read below.
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') return image;
    const uint32_t offset = Le32(data, 10);
    const int width = static_cast<int>(Le32(data, 18));
    // The sign carries the row order: positive means the bottom row is stored first, negative the
    // top row.
    const int rawHeight = static_cast<int32_t>(Le32(data, 22));
    const int bits = static_cast<uint8_t>(data[28]) | static_cast<uint8_t>(data[29]) << 8;
    const uint32_t compression = Le32(data, 30);
    if ((bits != 24 && bits != 32) || compression != 0 || width <= 0 || rawHeight == 0) return image;
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    const size_t bytesPerPixel = static_cast<size_t>(bits / 8);
    // Bitmap rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and occupy
    // 12. Rows of 32-bit pixels need no padding.
    const size_t rowBytes = (static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t{3};
    // Checked before the image is filled in, so a truncated file yields an empty image and not a
    // partial one.
    if (data.size() < offset + rowBytes * static_cast<size_t>(height)) return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Turns the picture top row first: at height 480, a bottom-up file gives its row 479 for y
        // = 0.
        const int fileRow = rawHeight > 0 ? height - 1 - y : y;
        const size_t row = offset + rowBytes * static_cast<size_t>(fileRow);
        for (int x = 0; x < width; ++x) {
            const size_t p = row + static_cast<size_t>(x) * bytesPerPixel;
            // The file stores blue, green, red, so bytes 10 20 30 in hex become 0x302010. The
            // fourth byte of a 32-bit pixel is ignored, which keeps pixels comparable with kWhite
            // and kBlack.
            image.pixels[static_cast<size_t>(y) * width + x] =
                static_cast<uint32_t>(static_cast<uint8_t>(data[p + 2])) << 16 |
                static_cast<uint32_t>(static_cast<uint8_t>(data[p + 1])) << 8 | static_cast<uint8_t>(data[p]);
        }
    }
    return image;
}

RunResult ScriptedRun::Run(const std::string& script,
                           const std::vector<std::pair<std::string, std::string>>& environment) {
    // The virtual clock makes every run short; a minute means a hang.
    return run_.Run(build_paths::kExe, build_paths::kRunDir, script, {environment.begin(), environment.end()},
                    std::chrono::seconds(60));
}

}  // namespace e2e
