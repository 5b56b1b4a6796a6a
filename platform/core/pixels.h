// Pixel storage shared by the screen, DirectDraw surfaces and GDI bitmaps,
// and the few loops that move pixels between them.
//
// Two storage formats cover every mode the layer offers: one byte of palette
// index (4- and 8-bit modes) and 32-bit 0x00RRGGBB (15- to 32-bit modes). The
// reported depth of a mode is kept separately; nothing outside the layer can
// see how pixels are stored.
#pragma once

#include "core/write_history.h"

#include <wingdi.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace plat {

enum class PixelFormat { Indexed8, Xrgb8888 };

int BytesPerPixel(PixelFormat format);

// The colours behind palette indices, with a cached nearest-colour search.
class ColorTable {
public:
    ColorTable();
    // Replaces the table by `count` colours (16 for a 4-bit mode, 256 for 8).
    void Assign(int count, const PALETTEENTRY* entries);
    int Used() const { return used_; }
    const PALETTEENTRY& Entry(int index) const { return entries_[index]; }
    const std::array<PALETTEENTRY, 256>& Entries() const { return entries_; }
    // The index whose colour is closest to (r, g, b); ties go to the lower index.
    uint8_t Nearest(uint8_t r, uint8_t g, uint8_t b) const;
    uint32_t Version() const { return version_; }

private:
    std::array<PALETTEENTRY, 256> entries_{};
    int used_ = 256;
    uint32_t version_ = 0;
    // 15-bit colour to index; built on first use after each change.
    mutable std::vector<uint8_t> nearest_;
};

// A non-owning window onto pixels.
struct PixelView {
    PixelFormat format = PixelFormat::Xrgb8888;
    int width = 0;
    int height = 0;
    ptrdiff_t pitch = 0;
    uint8_t* bits = nullptr;
    const ColorTable* colors = nullptr;  // for Indexed8
    int sharedId = -1;                   // the System V segment holding the pixels, if any
    WriteHistory* history = nullptr;     // told of every write, when the pixels are tracked

    RECT Bounds() const { return RECT{0, 0, width, height}; }
    uint8_t* Row(int y) const { return bits + pitch * y; }
};

// Owns a block of pixels, zero at first. Large blocks come from the kernel's
// zero pages, so pixels never drawn cost no memory and no time.
class PixelStorage {
public:
    enum class Sharing { Private, Segment };

    PixelStorage() = default;
    // A `Segment` block lies in a System V shared memory segment (marked for
    // removal at once, so it goes when the last user detaches), which the
    // display server can read directly; private memory if none can be had.
    PixelStorage(PixelFormat format, int width, int height, Sharing sharing = Sharing::Private);
    PixelStorage(PixelStorage&&) noexcept = default;
    PixelStorage& operator=(PixelStorage&&) noexcept = default;

    bool Valid() const { return bits_ != nullptr; }
    // From now on the loops below report every write through this storage's
    // views. Only for pixels nothing writes through a raw pointer.
    void TrackWrites();
    PixelView View(const ColorTable* colors) const;
    PixelFormat Format() const { return format_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Rows of large blocks may lie further apart than their pixels need.
    ptrdiff_t Pitch() const { return pitch_; }

private:
    struct Free {
        size_t mappedBytes;  // 0: from calloc
        bool segment;        // from AttachSharedBlock
        void operator()(uint8_t* p) const;
    };
    PixelFormat format_ = PixelFormat::Xrgb8888;
    int width_ = 0;
    int height_ = 0;
    ptrdiff_t pitch_ = 0;
    int sharedId_ = -1;
    std::unique_ptr<uint8_t, Free> bits_;
    std::unique_ptr<WriteHistory> history_;

    static std::unique_ptr<uint8_t, Free> Allocate(size_t bytes);
    static std::unique_ptr<uint8_t, Free> AllocateSegment(size_t bytes, int* id);
};

// The largest block the layer will allocate for one surface or bitmap.
constexpr int kMaxSide = 16384;
constexpr size_t kMaxPixelBytes = size_t(256) << 20;

uint32_t EncodeColor(const PixelView& view, COLORREF color);
COLORREF DecodePixel(const PixelView& view, uint32_t pixel);
uint32_t ReadPixel(const PixelView& view, int x, int y);
void WritePixel(const PixelView& view, int x, int y, uint32_t pixel);

// The loops below take rectangles already clipped to every view involved,
// and report what they write to a tracked view.
void FillPixels(const PixelView& dst, const RECT& rect, uint32_t pixel);
// Copies src's rectangle to (dx, dy) of dst, converting when the formats or
// palettes differ (nearest palette entry into an indexed view).
void CopyPixels(const PixelView& dst, int dx, int dy, const PixelView& src, const RECT& srcRect);
// Same-format copy that leaves dst alone where the source pixel lies in the
// key range [keyLow, keyHigh].
void CopyPixelsKeyed(const PixelView& dst, int dx, int dy, const PixelView& src, const RECT& srcRect, uint32_t keyLow,
                     uint32_t keyHigh);
// As CopyPixels, for views that do not overlap, but each row is compared as
// it is copied: only the span from its first to its last pixel that differs
// is written, and handed to `changed` (y, left, right in dst's
// coordinates). What a copy onto the screen changed is so known exactly,
// with no copy of the screen to compare with later. Views of different
// encodings are copied converted, and each row handed over whole.
void CopyPixelsTellingChanges(const PixelView& dst, int dx, int dy, const PixelView& src, const RECT& srcRect,
                              const std::function<void(int y, int left, int right)>& changed);

// Where two runs of `n` bytes differ: the first byte (n when none does) and
// one past the last (0 when none does). A block at a time with memcmp, which
// is vectorised, before byte by byte.
int FirstDifference(const uint8_t* a, const uint8_t* b, int n);
int LastDifference(const uint8_t* a, const uint8_t* b, int n);

}  // namespace plat
