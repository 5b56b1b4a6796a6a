#include "core/pixels.h"

#include "core/out_of_memory.h"

#include "core/shared_memory.h"
#include "core/shortcuts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <sys/mman.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace plat {

int BytesPerPixel(PixelFormat format) { return format == PixelFormat::Indexed8 ? 1 : 4; }

ColorTable::ColorTable() {
    // Until a palette is set: a spread of 4 levels per channel and 4 intensities.
    for (int i = 0; i < 256; ++i) {
        int b = i & 3, g = (i >> 2) & 3, r = (i >> 4) & 3, in = (i >> 6) & 3;
        auto level = [](int v) { return static_cast<BYTE>(v * 64 > 255 ? 255 : v * 64); };
        entries_[i] = PALETTEENTRY{level(r + in), level(g + in), level(b + in), 0};
    }
}

void ColorTable::Assign(int count, const PALETTEENTRY* entries) {
    count = std::clamp(count, 1, 256);
    entries_ = {};
    for (int i = 0; i < count; ++i) entries_[i] = entries[i];
    used_ = count;
    ++version_;
    nearest_.clear();
}

uint8_t ColorTable::Nearest(uint8_t r, uint8_t g, uint8_t b) const {
    if (nearest_.empty()) {
        nearest_.resize(32768);
        for (int c = 0; c < 32768; ++c) {
            int cr = ((c >> 10) & 31) * 255 / 31, cg = ((c >> 5) & 31) * 255 / 31, cb = (c & 31) * 255 / 31;
            int best = 0;
            long bestDistance = -1;
            for (int i = 0; i < used_; ++i) {
                long dr = cr - entries_[i].peRed, dg = cg - entries_[i].peGreen, db = cb - entries_[i].peBlue;
                long d = dr * dr + dg * dg + db * db;
                if (bestDistance < 0 || d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            nearest_[c] = static_cast<uint8_t>(best);
        }
    }
    return nearest_[((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)];
}

namespace {

// Blocks this large are mapped from the kernel (see Allocate).
constexpr size_t kMappedFrom = size_t(512) << 10;
constexpr ptrdiff_t kPageBytes = 4096;

// Rows of a mapped block start on a page where that wastes at most an
// eighth of a row (1920 and 3840 pixels wide at 32 bits): a window at the
// screen's left edge less than a page wide then touches one page of each
// row rather than one and a half, a MiB less resident per desktop-sized
// buffer under a 640 x 480 window.
ptrdiff_t RowPitch(ptrdiff_t rowBytes, size_t bytes) {
    if (bytes < kMappedFrom || rowBytes <= kPageBytes) return rowBytes;
    const ptrdiff_t aligned = (rowBytes + kPageBytes - 1) / kPageBytes * kPageBytes;
    return (aligned - rowBytes) * 8 <= rowBytes ? aligned : rowBytes;
}

}  // namespace

PixelStorage::PixelStorage(PixelFormat format, int width, int height, Sharing sharing) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return;
    const ptrdiff_t rowBytes = static_cast<ptrdiff_t>(width) * BytesPerPixel(format);
    if (static_cast<size_t>(rowBytes) * static_cast<size_t>(height) > kMaxPixelBytes) return;
    const ptrdiff_t pitch = RowPitch(rowBytes, static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
    const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(height);
    if (sharing == Sharing::Segment) bits_ = AllocateSegment(bytes, &sharedId_);
    if (!bits_) bits_ = Allocate(bytes);
    if (!bits_) {
        ReportOutOfMemory();
        return;
    }
    format_ = format;
    width_ = width;
    height_ = height;
    pitch_ = pitch;
}

void PixelStorage::Free::operator()(uint8_t* p) const {
    if (segment) {
        DetachSharedBlock(p);
    } else if (mappedBytes) {
        munmap(p, mappedBytes);
    } else {
        std::free(p);
    }
}

std::unique_ptr<uint8_t, PixelStorage::Free> PixelStorage::Allocate(size_t bytes) {
    // Screen-sized blocks are mapped straight from the kernel: pages are zero
    // and cost nothing until drawn on (calloc promises that only for fresh
    // memory). Small pages on purpose: a 640 x 480 window on a desktop-wide
    // block touches a few KiB of each row, and a huge page would make every
    // 2 MiB it reaches resident (about 1 MiB more per screen-sized surface).
    if (bytes < kMappedFrom) {
        return std::unique_ptr<uint8_t, Free>(static_cast<uint8_t*>(std::calloc(bytes, 1)), Free{0, false});
    }
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return std::unique_ptr<uint8_t, Free>(nullptr, Free{0, false});
    madvise(block, bytes, MADV_NOHUGEPAGE);
    return std::unique_ptr<uint8_t, Free>(static_cast<uint8_t*>(block), Free{bytes, false});
}

std::unique_ptr<uint8_t, PixelStorage::Free> PixelStorage::AllocateSegment(size_t bytes, int* id) {
    const SharedBlock block = AttachSharedBlock(bytes);
    if (!block.bits) return std::unique_ptr<uint8_t, Free>(nullptr, Free{0, false});
    *id = block.id;
    return std::unique_ptr<uint8_t, Free>(block.bits, Free{bytes, true});
}

void PixelStorage::TrackWrites() {
    if (bits_ && !history_) history_ = std::make_unique<WriteHistory>();
}

PixelView PixelStorage::View(const ColorTable* colors) const {
    return PixelView{format_, width_, height_, pitch_, bits_.get(), colors, sharedId_, history_.get()};
}

uint32_t EncodeColor(const PixelView& view, COLORREF color) {
    uint8_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    if (view.format == PixelFormat::Indexed8) {
        return view.colors ? view.colors->Nearest(r, g, b) : 0;
    }
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

COLORREF DecodePixel(const PixelView& view, uint32_t pixel) {
    if (view.format == PixelFormat::Indexed8) {
        if (!view.colors) return RGB(0, 0, 0);
        const PALETTEENTRY& e = view.colors->Entry(pixel & 0xFF);
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

uint32_t ReadPixel(const PixelView& view, int x, int y) {
    const uint8_t* row = view.Row(y);
    if (view.format == PixelFormat::Indexed8) return row[x];
    uint32_t p;
    std::memcpy(&p, row + 4 * x, 4);
    return p;
}

namespace {

void PutPixel(const PixelView& view, int x, int y, uint32_t pixel) {
    uint8_t* row = view.Row(y);
    if (view.format == PixelFormat::Indexed8) {
        row[x] = static_cast<uint8_t>(pixel);
    } else {
        std::memcpy(row + 4 * x, &pixel, 4);
    }
}

void Unrepeatable(const PixelView& view, const RECT& rect) {
    if (view.history) view.history->Unrepeatable(rect);
}

}  // namespace

void WritePixel(const PixelView& view, int x, int y, uint32_t pixel) {
    PutPixel(view, x, y, pixel);
    Unrepeatable(view, RECT{x, y, x + 1, y + 1});
}

namespace {

// The loops that move most pixels are built twice, for AVX2 and for any
// x86-64, and the first call picks the one the processor runs (twice the
// pixels per instruction where it can), unless the shortcuts are off.
#if defined(__x86_64__) && defined(__GNUC__)
#define CORVANEL_AVX2 __attribute__((target("avx2")))
bool UseAvx2() {
    static const bool use = TakeShortcuts() && __builtin_cpu_supports("avx2");
    return use;
}
#else
#define CORVANEL_AVX2
bool UseAvx2() { return false; }
#endif

// The C library's wide-character fill stores a 32-bit value as fast as
// memset stores bytes (its vector loop is unrolled, which a plain loop here
// would not be), and wchar_t is 32 bits wide wherever this layer is built.
static_assert(sizeof(wchar_t) == sizeof(uint32_t));

void FillRows32(uint8_t* bits, ptrdiff_t pitch, int width, int height, uint32_t pixel) {
    for (int y = 0; y < height; ++y) {
        std::wmemset(reinterpret_cast<wchar_t*>(bits + pitch * y), static_cast<wchar_t>(pixel),
                     static_cast<size_t>(width));
    }
}

}  // namespace

namespace {

void FillRect(const PixelView& dst, const RECT& rect, uint32_t pixel) {
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (dst.format == PixelFormat::Indexed8) {
        for (int y = rect.top; y < rect.bottom; ++y) {
            std::memset(dst.Row(y) + rect.left, static_cast<int>(pixel & 0xFF), width);
        }
        return;
    }
    FillRows32(dst.Row(rect.top) + rect.left * 4, dst.pitch, width, height, pixel);
}

}  // namespace

void FillPixels(const PixelView& dst, const RECT& rect, uint32_t pixel) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    if (!dst.history) {
        FillRect(dst, rect, pixel);
        return;
    }
    if (TakeShortcuts()) {
        // A field filled every frame needs it only where it was drawn on since.
        std::vector<RECT> parts;
        dst.history->PartsToFill(rect, pixel, &parts);
        for (const RECT& part : parts) FillRect(dst, part, pixel);
    } else {
        FillRect(dst, rect, pixel);
    }
    dst.history->Filled(rect, pixel);
}

namespace {

bool SameEncoding(const PixelView& a, const PixelView& b) {
    if (a.format != b.format) return false;
    if (a.format == PixelFormat::Xrgb8888) return true;
    return a.colors == b.colors ||
           (a.colors && b.colors &&
            std::memcmp(a.colors->Entries().data(), b.colors->Entries().data(), sizeof(PALETTEENTRY) * 256) == 0);
}

}  // namespace

void CopyPixels(const PixelView& dst, int dx, int dy, const PixelView& src, const RECT& srcRect) {
    const int width = srcRect.right - srcRect.left;
    const int height = srcRect.bottom - srcRect.top;
    if (width <= 0 || height <= 0) return;
    if (SameEncoding(dst, src)) {
        const size_t rowBytes = static_cast<size_t>(width) * BytesPerPixel(src.format);
        const int bpp = BytesPerPixel(src.format);
        for (int y = 0; y < height; ++y) {
            std::memmove(dst.Row(dy + y) + dx * bpp, src.Row(srcRect.top + y) + srcRect.left * bpp, rowBytes);
        }
        if (dst.history) {
            dst.history->Copied(RECT{dx, dy, dx + width, dy + height}, src.history, POINT{srcRect.left, srcRect.top});
        }
        return;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            COLORREF c = DecodePixel(src, ReadPixel(src, srcRect.left + x, srcRect.top + y));
            PutPixel(dst, dx + x, dy + y, EncodeColor(dst, c));
        }
    }
    // The result depends on the palettes too.
    Unrepeatable(dst, RECT{dx, dy, dx + width, dy + height});
}

namespace {

// Bytes compared at a time with memcmp, then words, before the byte that
// differs is looked for one by one: rows that differ little cost one call
// of the vectorised memcmp for every block.
constexpr int kCompareBlock = 256;

uint64_t Word(const uint8_t* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

int FirstDifferenceAny(const uint8_t* a, const uint8_t* b, int n) {
    int at = 0;
    while (at + kCompareBlock <= n && std::memcmp(a + at, b + at, kCompareBlock) == 0) at += kCompareBlock;
    while (at + 8 <= n && Word(a + at) == Word(b + at)) at += 8;
    while (at < n && a[at] == b[at]) ++at;
    return at;
}

int LastDifferenceAny(const uint8_t* a, const uint8_t* b, int n) {
    int end = n;
    while (end >= kCompareBlock && std::memcmp(a + end - kCompareBlock, b + end - kCompareBlock, kCompareBlock) == 0) {
        end -= kCompareBlock;
    }
    while (end >= 8 && Word(a + end - 8) == Word(b + end - 8)) end -= 8;
    while (end > 0 && a[end - 1] == b[end - 1]) --end;
    return end;
}

#if defined(__x86_64__) && defined(__GNUC__)
// 64 bytes compared a step, with no call: a sprite's row of a few hundred
// bytes costs a few steps, and the byte that differs comes from the mask.
CORVANEL_AVX2 uint64_t SameBytes64(const uint8_t* a, const uint8_t* b) {
    const __m256i low = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)));
    const __m256i high = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 32)),
                                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 32)));
    return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(low))} |
           uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

CORVANEL_AVX2 int FirstDifferenceAvx2(const uint8_t* a, const uint8_t* b, int n) {
    int at = 0;
    for (; at + 64 <= n; at += 64) {
        const uint64_t differ = ~SameBytes64(a + at, b + at);
        if (differ) return at + __builtin_ctzll(differ);
    }
    while (at < n && a[at] == b[at]) ++at;
    return at;
}

CORVANEL_AVX2 int LastDifferenceAvx2(const uint8_t* a, const uint8_t* b, int n) {
    int end = n;
    for (; end >= 64; end -= 64) {
        const uint64_t differ = ~SameBytes64(a + end - 64, b + end - 64);
        if (differ) return end - __builtin_clzll(differ);
    }
    while (end > 0 && a[end - 1] == b[end - 1]) --end;
    return end;
}
#else
int FirstDifferenceAvx2(const uint8_t* a, const uint8_t* b, int n) { return FirstDifferenceAny(a, b, n); }
int LastDifferenceAvx2(const uint8_t* a, const uint8_t* b, int n) { return LastDifferenceAny(a, b, n); }
#endif

}  // namespace

int FirstDifference(const uint8_t* a, const uint8_t* b, int n) {
    return UseAvx2() ? FirstDifferenceAvx2(a, b, n) : FirstDifferenceAny(a, b, n);
}

int LastDifference(const uint8_t* a, const uint8_t* b, int n) {
    return UseAvx2() ? LastDifferenceAvx2(a, b, n) : LastDifferenceAny(a, b, n);
}

namespace {

// The rows of a screen-sized block lie a page or more apart, and the
// processor's own prefetching stops at each page's end: comparing a frame
// with the screen, whose pixels the display server read last, every row
// would begin with misses of both. The row kPrefetchRows ahead is asked for
// as each is compared.
constexpr int kPrefetchRows = 4;

void Prefetch(const uint8_t* bytes, int n) {
    for (int at = 0; at < n; at += 64) __builtin_prefetch(bytes + at);
}

void PrefetchForWriting(uint8_t* bytes, int n) {
    for (int at = 0; at < n; at += 64) __builtin_prefetch(bytes + at, 1);
}

}  // namespace

void CopyPixelsTellingChanges(const PixelView& dst, int dx, int dy, const PixelView& src, const RECT& srcRect,
                              const std::function<void(int y, int left, int right)>& changed) {
    const int width = srcRect.right - srcRect.left;
    const int height = srcRect.bottom - srcRect.top;
    if (width <= 0 || height <= 0) return;
    if (!SameEncoding(dst, src)) {
        CopyPixels(dst, dx, dy, src, srcRect);
        for (int y = 0; y < height; ++y) changed(dy + y, dx, dx + width);
        return;
    }
    const int bpp = BytesPerPixel(src.format);
    const int n = width * bpp;
    for (int y = 0; y < height; ++y) {
        uint8_t* to = dst.Row(dy + y) + static_cast<ptrdiff_t>(dx) * bpp;
        const uint8_t* from = src.Row(srcRect.top + y) + static_cast<ptrdiff_t>(srcRect.left) * bpp;
        if (y + kPrefetchRows < height) {
            Prefetch(from + src.pitch * kPrefetchRows, n);
            PrefetchForWriting(to + dst.pitch * kPrefetchRows, n);
        }
        const int first = FirstDifference(from, to, n) / bpp * bpp;
        if (first == n) continue;
        const int last = (LastDifference(from, to, n) + bpp - 1) / bpp * bpp;
        std::memcpy(to + first, from + first, static_cast<size_t>(last - first));
        changed(dy + y, dx + first / bpp, dx + last / bpp);
    }
    if (dst.history) {
        dst.history->Copied(RECT{dx, dy, dx + width, dy + height}, src.history, POINT{srcRect.left, srcRect.top});
    }
}

namespace {

// Width, pitch and key live in locals so the compiler can vectorise the
// loops. One unsigned compare tests keyLow <= p <= keyHigh.
template <typename Pixel>
[[gnu::always_inline]] inline void KeyedRowsBlended(uint8_t* dstBits, ptrdiff_t dstPitch, const uint8_t* srcBits,
                                                    ptrdiff_t srcPitch, int width, int height, Pixel keyLow,
                                                    Pixel keyHigh) {
    const Pixel span = static_cast<Pixel>(keyHigh - keyLow);
    for (int y = 0; y < height; ++y) {
        Pixel* d = reinterpret_cast<Pixel*>(dstBits + dstPitch * y);
        const Pixel* s = reinterpret_cast<const Pixel*>(srcBits + srcPitch * y);
        for (int x = 0; x < width; ++x) {
            const Pixel p = s[x];
            d[x] = static_cast<Pixel>(p - keyLow) <= span ? d[x] : p;
        }
    }
}

// Writes only the pixels outside the key and never reads the destination;
// vectorised, that takes masked stores.
template <typename Pixel>
[[gnu::always_inline]] inline void KeyedRowsMasked(uint8_t* dstBits, ptrdiff_t dstPitch, const uint8_t* srcBits,
                                                   ptrdiff_t srcPitch, int width, int height, Pixel keyLow,
                                                   Pixel keyHigh) {
    const Pixel span = static_cast<Pixel>(keyHigh - keyLow);
    for (int y = 0; y < height; ++y) {
        Pixel* d = reinterpret_cast<Pixel*>(dstBits + dstPitch * y);
        const Pixel* s = reinterpret_cast<const Pixel*>(srcBits + srcPitch * y);
        for (int x = 0; x < width; ++x) {
            const Pixel p = s[x];
            if (static_cast<Pixel>(p - keyLow) > span) d[x] = p;
        }
    }
}

void KeyedRows8Any(uint8_t* dstBits, ptrdiff_t dstPitch, const uint8_t* srcBits, ptrdiff_t srcPitch, int width,
                   int height, uint8_t keyLow, uint8_t keyHigh) {
    KeyedRowsBlended<uint8_t>(dstBits, dstPitch, srcBits, srcPitch, width, height, keyLow, keyHigh);
}

CORVANEL_AVX2 void KeyedRows8Avx2(uint8_t* dstBits, ptrdiff_t dstPitch, const uint8_t* srcBits, ptrdiff_t srcPitch,
                                  int width, int height, uint8_t keyLow, uint8_t keyHigh) {
    KeyedRowsBlended<uint8_t>(dstBits, dstPitch, srcBits, srcPitch, width, height, keyLow, keyHigh);
}

void KeyedRows8(uint8_t* dstBits, ptrdiff_t dstPitch, const uint8_t* srcBits, ptrdiff_t srcPitch, int width, int height,
                uint8_t keyLow, uint8_t keyHigh) {
    (UseAvx2() ? KeyedRows8Avx2 : KeyedRows8Any)(dstBits, dstPitch, srcBits, srcPitch, width, height, keyLow, keyHigh);
}

// Without masked stores, a blend of the two rows is what vectorises.
void KeyedRows32Any(uint8_t* dstBits, ptrdiff_t dstPitch, const uint8_t* srcBits, ptrdiff_t srcPitch, int width,
                    int height, uint32_t keyLow, uint32_t keyHigh) {
    KeyedRowsBlended<uint32_t>(dstBits, dstPitch, srcBits, srcPitch, width, height, keyLow, keyHigh);
}

// AVX2 has masked stores of 32-bit lanes: the destination is then never read
// and a sprite's transparent pixels are never written, about a quarter off
// the sprites' cost.
CORVANEL_AVX2 void KeyedRows32Avx2(uint8_t* dstBits, ptrdiff_t dstPitch, const uint8_t* srcBits, ptrdiff_t srcPitch,
                                   int width, int height, uint32_t keyLow, uint32_t keyHigh) {
    KeyedRowsMasked<uint32_t>(dstBits, dstPitch, srcBits, srcPitch, width, height, keyLow, keyHigh);
}

void KeyedRows32(uint8_t* dstBits, ptrdiff_t dstPitch, const uint8_t* srcBits, ptrdiff_t srcPitch, int width,
                 int height, uint32_t keyLow, uint32_t keyHigh) {
    (UseAvx2() ? KeyedRows32Avx2 : KeyedRows32Any)(dstBits, dstPitch, srcBits, srcPitch, width, height, keyLow,
                                                   keyHigh);
}

}  // namespace

void CopyPixelsKeyed(const PixelView& dst, int dx, int dy, const PixelView& src, const RECT& srcRect, uint32_t keyLow,
                     uint32_t keyHigh) {
    const int width = srcRect.right - srcRect.left;
    const int height = srcRect.bottom - srcRect.top;
    if (width <= 0 || height <= 0 || keyHigh < keyLow) {
        if (keyHigh < keyLow) CopyPixels(dst, dx, dy, src, srcRect);
        return;
    }
    const int bpp = BytesPerPixel(src.format);
    uint8_t* d = dst.Row(dy) + dx * bpp;
    const uint8_t* s = src.Row(srcRect.top) + srcRect.left * bpp;
    if (src.format == PixelFormat::Indexed8) {
        KeyedRows8(d, dst.pitch, s, src.pitch, width, height, static_cast<uint8_t>(keyLow),
                   static_cast<uint8_t>(std::min<uint32_t>(keyHigh, 255)));
    } else {
        KeyedRows32(d, dst.pitch, s, src.pitch, width, height, keyLow, keyHigh);
    }
    if (dst.history) {
        dst.history->Copied(RECT{dx, dy, dx + width, dy + height}, src.history, POINT{srcRect.left, srcRect.top},
                            std::make_pair(keyLow, keyHigh));
    }
}

}  // namespace plat
