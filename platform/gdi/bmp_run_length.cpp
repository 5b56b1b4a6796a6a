#include "gdi/bmp_run_length.h"

#include <algorithm>
#include <utility>

namespace plat::gdi {
namespace {

// Writes decoded indices into the image, bottom row first, refusing any that
// would land outside it. Over a view without pixels it only checks.
class RunWriter {
public:
    RunWriter(const PixelView& view, const std::vector<uint32_t>& palette) : view_(view), palette_(palette) {}

    bool Put(int count, uint8_t first, uint8_t second, std::string* problem) {
        if (y_ >= view_.height) return Fail(problem, "a run lies below the image");
        if (count > view_.width - x_) return Fail(problem, "a run passes the end of its row");
        uint32_t* row = view_.bits ? reinterpret_cast<uint32_t*>(view_.Row(view_.height - 1 - y_)) : nullptr;
        for (int i = 0; i < count; ++i, ++x_) {
            const uint8_t index = i % 2 ? second : first;
            if (index >= palette_.size()) return Fail(problem, "a pixel lies outside the palette");
            if (row) row[x_] = palette_[index];
        }
        return true;
    }
    bool NextLine() {
        x_ = 0;
        ++y_;
        return y_ <= view_.height;
    }
    bool Move(int dx, int dy) {
        x_ += dx;
        y_ += dy;
        return x_ <= view_.width && y_ <= view_.height;
    }
    bool Complete() const { return y_ >= view_.height; }

private:
    static bool Fail(std::string* problem, const char* what) {
        *problem = what;
        return false;
    }
    PixelView view_;
    const std::vector<uint32_t>& palette_;
    int x_ = 0, y_ = 0;
};

// Follows the stream through `out`; false with what is wrong.
bool WalkStream(const std::vector<uint8_t>& file, const BmpLayout& layout, RunWriter& out, std::string* problem) {
    const bool fourBit = layout.bitCount == 4;
    const uint8_t* in = file.data() + layout.pixelOffset;
    const uint8_t* end = file.data() + file.size();

    while (end - in >= 2) {
        const uint8_t count = in[0], value = in[1];
        in += 2;
        if (count > 0) {
            const uint8_t first = fourBit ? value >> 4 : value;
            const uint8_t second = fourBit ? value & 0x0F : value;
            if (!out.Put(count, first, second, problem)) return false;
            continue;
        }
        switch (value) {
            case 0:  // end of line
                if (!out.NextLine()) {
                    *problem = "more rows than the image has";
                    return false;
                }
                break;
            case 1:  // end of bitmap
                return true;
            case 2:  // jump right and up
                if (end - in < 2 || !out.Move(in[0], in[1])) {
                    *problem = "a jump leaves the image";
                    return false;
                }
                in += 2;
                break;
            default: {  // `value` pixels as they are, padded to a 16-bit boundary
                const size_t bytes = fourBit ? (value + 1u) / 2 : value;
                if (static_cast<size_t>(end - in) < bytes) {
                    *problem = "the pixel data is cut short";
                    return false;
                }
                for (int i = 0; i < value; ++i) {
                    const uint8_t byte = in[fourBit ? i / 2 : i];
                    const uint8_t index = fourBit ? (i % 2 ? byte & 0x0F : byte >> 4) : byte;
                    if (!out.Put(1, index, index, problem)) return false;
                }
                in += std::min(bytes + bytes % 2, static_cast<size_t>(end - in));
                break;
            }
        }
    }
    // Tolerate a missing end-of-bitmap mark once every row is there.
    if (!out.Complete()) {
        *problem = "the pixel data is cut short";
        return false;
    }
    return true;
}

}  // namespace

PixelStorage DecodeRunLength(const std::vector<uint8_t>& file, const BmpLayout& layout,
                             const std::vector<uint32_t>& palette, std::string* problem) {
    // A dry walk first: a stream that cannot fill the image is refused before
    // its pixels are allocated or coloured, in time that grows with the file
    // rather than with the size the header claims.
    RunWriter check(PixelView{PixelFormat::Xrgb8888, layout.width, layout.height, 0, nullptr, nullptr, -1}, palette);
    if (!WalkStream(file, layout, check, problem)) return {};

    PixelStorage pixels(PixelFormat::Xrgb8888, layout.width, layout.height);
    if (!pixels.Valid()) {
        *problem = "out of memory";
        return {};
    }
    // Pixels the stream skips keep the first palette colour. The storage
    // starts zeroed, so a black one leaves untouched pages untouched.
    if (!palette.empty() && palette[0] != 0) {
        FillPixels(pixels.View(nullptr), RECT{0, 0, layout.width, layout.height}, palette[0]);
    }
    RunWriter out(pixels.View(nullptr), palette);
    WalkStream(file, layout, out, problem);  // checked above: it cannot fail now
    return pixels;
}

}  // namespace plat::gdi
