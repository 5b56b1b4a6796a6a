#include "core/virtual_screen.h"

#include "core/diagnostics.h"
#include "core/region.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace plat {
VirtualScreen* VirtualScreen::made_ = nullptr;

namespace {

// The mode a screen is made in: a desktop's, unless a host names its own first.
struct StartingMode {
    int width = 1920, height = 1080, bitsPerPixel = 32;
};

StartingMode& Starting() {
    static StartingMode mode;
    return mode;
}

}  // namespace

VirtualScreen& VirtualScreen::Get() {
    // Never destroyed, like every service of the layer: the program's static
    // objects may still call in from their destructors.
    static VirtualScreen* const screen = made_ =
        new VirtualScreen(Starting().width, Starting().height, Starting().bitsPerPixel);
    return *screen;
}

VirtualScreen::VirtualScreen(int width, int height, int bitsPerPixel)
    : initialWidth_(width), initialHeight_(height), initialBits_(bitsPerPixel) {
    if (!SetMode(initialWidth_, initialHeight_, initialBits_)) {
        // A mode the screen cannot take: the desktop's default, which it then keeps.
        const StartingMode desktop;
        initialWidth_ = desktop.width;
        initialHeight_ = desktop.height;
        initialBits_ = desktop.bitsPerPixel;
        SetMode(initialWidth_, initialHeight_, initialBits_);
    }
    RegisterReset(ResetOrder::VirtualScreen, [] {
        VirtualScreen& s = Get();
        s.SetMode(s.initialWidth_, s.initialHeight_, s.initialBits_);
    });
}

bool VirtualScreen::SupportedDepth(int bitsPerPixel) {
    switch (bitsPerPixel) {
        case 4:
        case 8:
        case 15:
        case 16:
        case 24:
        case 32:
            return true;
        default:
            return false;
    }
}

bool VirtualScreen::SetMode(int width, int height, int bitsPerPixel) {
    if (!SupportedDepth(bitsPerPixel)) return false;
    PixelFormat format = bitsPerPixel <= 8 ? PixelFormat::Indexed8 : PixelFormat::Xrgb8888;
    // In a shared segment, so a host on an X display can show it without a copy.
    PixelStorage storage(format, width, height, PixelStorage::Sharing::Segment);
    if (!storage.Valid()) return false;
    // Tracked, so a frame copied to the screen again moves only what changed.
    storage.TrackWrites();
    storage_ = std::move(storage);
    // Black as the screen; only the rows drawn on ever cost memory.
    presented_.assign(static_cast<size_t>(height), PresentedRow{});
    changed_.assign(static_cast<size_t>(height), Span{});
    stale_.assign(static_cast<size_t>(height), Span{});
    changedTop_ = changedBottom_ = 0;
    bitsPerPixel_ = bitsPerPixel;
    ResetColors();
    presentedColors_ = colors_.Entries();
    // The host still shows the last mode's picture.
    dirty_ = RECT{0, 0, 0, 0};
    unpresented_ = Bounds();
    return true;
}

void VirtualScreen::SetInitialMode(int width, int height, int bitsPerPixel) {
    if (!made_) {
        Starting() = StartingMode{width, height, bitsPerPixel};
        Get();
        return;
    }
    made_->initialWidth_ = width;
    made_->initialHeight_ = height;
    made_->initialBits_ = bitsPerPixel;
    made_->SetMode(width, height, bitsPerPixel);
}

bool VirtualScreen::RestoreMode() { return SetMode(initialWidth_, initialHeight_, initialBits_); }

void VirtualScreen::ResetColors() {
    // A 4-bit desktop starts on the sixteen colours of the classic VGA set.
    if (bitsPerPixel_ == 4) {
        static const BYTE vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                        {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                        {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                        {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        PALETTEENTRY entries[16];
        for (int i = 0; i < 16; ++i) entries[i] = PALETTEENTRY{vga[i][0], vga[i][1], vga[i][2], 0};
        colors_.Assign(16, entries);
    } else {
        colors_ = ColorTable();
    }
}

void VirtualScreen::MarkDirty(const RECT& rect) { dirty_ = RectUnion(dirty_, RectIntersect(rect, Bounds())); }

void VirtualScreen::Span::Join(int l, int r) {
    if (l >= r) return;
    if (Empty()) {
        left = l;
        right = r;
        return;
    }
    left = std::min(left, l);
    right = std::max(right, r);
}

uint8_t* VirtualScreen::PresentedRow::Reach(int l, int r, int bytes) {
    const int right = left + static_cast<int>(pixels.size()) / bytes;
    if (pixels.empty()) {
        left = l;
        pixels.assign(static_cast<size_t>(r - l) * bytes, 0);
    } else if (l < left || r > right) {
        // Columns no dirty row reached are black, as the screen started.
        const int from = std::min(l, left), to = std::max(r, right);
        std::vector<uint8_t> wider(static_cast<size_t>(to - from) * bytes, 0);
        std::copy(pixels.begin(), pixels.end(), wider.begin() + static_cast<ptrdiff_t>(left - from) * bytes);
        pixels.swap(wider);
        left = from;
    }
    return pixels.data() + static_cast<ptrdiff_t>(l - left) * bytes;
}

namespace {

constexpr uint8_t kBlack[512] = {};

// Where n bytes first and last (one past) differ from zero, as FirstDifference and LastDifference.
int FirstNonZero(const uint8_t* bytes, int n) {
    for (int at = 0; at < n; at += static_cast<int>(sizeof kBlack)) {
        const int k = std::min(n - at, static_cast<int>(sizeof kBlack));
        const int first = FirstDifference(bytes + at, kBlack, k);
        if (first < k) return at + first;
    }
    return n;
}

int LastNonZero(const uint8_t* bytes, int n) {
    for (int end = n; end > 0; end -= static_cast<int>(sizeof kBlack)) {
        const int k = std::min(end, static_cast<int>(sizeof kBlack));
        const int last = LastDifference(bytes + end - k, kBlack, k);
        if (last > 0) return end - k + last;
    }
    return 0;
}

}  // namespace

VirtualScreen::Span VirtualScreen::PresentedRow::Differs(const uint8_t* row, int l, int r, int bytes) const {
    const int right = left + static_cast<int>(pixels.size()) / bytes;
    Span differs{r, l};
    // Columns [from, to) of the row against the copy's, black where held is null.
    const auto compare = [&](int from, int to, const uint8_t* held) {
        if (from >= to) return;
        const uint8_t* now = row + static_cast<ptrdiff_t>(from) * bytes;
        const int n = (to - from) * bytes;
        const int first = held ? FirstDifference(now, held, n) : FirstNonZero(now, n);
        if (first == n) return;
        const int last = held ? LastDifference(now, held, n) : LastNonZero(now, n);
        differs.left = std::min(differs.left, from + first / bytes);
        differs.right = std::max(differs.right, from + (last + bytes - 1) / bytes);
    };
    const int heldFrom = std::max(l, left), heldTo = std::min(r, right);
    compare(l, std::min(r, left), nullptr);
    if (heldFrom < heldTo) compare(heldFrom, heldTo, pixels.data() + static_cast<ptrdiff_t>(heldFrom - left) * bytes);
    compare(std::max(l, right), r, nullptr);
    return differs.Empty() ? Span{} : differs;
}

void VirtualScreen::PresentedRow::Take(const uint8_t* row, const Span& span, int bytes) {
    if (span.Empty()) return;
    std::memcpy(Reach(span.left, span.right, bytes), row + static_cast<ptrdiff_t>(span.left) * bytes,
                static_cast<size_t>(span.right - span.left) * bytes);
}

void VirtualScreen::PresentedRow::DropWithin(int l, int r, int bytes) {
    const int right = left + static_cast<int>(pixels.size()) / bytes;
    if (pixels.empty() || l > left || r < right) return;
    std::vector<uint8_t>().swap(pixels);
}

void VirtualScreen::MarkChanged(int y, int left, int right) {
    if (y < 0 || y >= Height()) return;
    left = std::max(left, 0);
    right = std::min(right, Width());
    if (left >= right) return;
    if (changedTop_ >= changedBottom_) {
        changedTop_ = y;
        changedBottom_ = y + 1;
    } else {
        changedTop_ = std::min(changedTop_, y);
        changedBottom_ = std::max(changedBottom_, y + 1);
    }
    changed_[static_cast<size_t>(y)].Join(left, right);
}

RECT VirtualScreen::TakeDirty() {
    RECT dirty = dirty_;
    dirty_ = RECT{0, 0, 0, 0};
    for (int y = changedTop_; y < changedBottom_; ++y) {
        Span& span = changed_[static_cast<size_t>(y)];
        if (span.Empty()) continue;
        dirty = RectUnion(dirty, RECT{span.left, y, span.right, y + 1});
        stale_[static_cast<size_t>(y)].Join(span.left, span.right);
        span = Span{};
    }
    changedTop_ = changedBottom_ = 0;
    return dirty;
}

void VirtualScreen::ForgetPresented(const RECT& rect) {
    unpresented_ = RectUnion(unpresented_, RectIntersect(rect, Bounds()));
}

ScreenChanges VirtualScreen::TakeChanges() {
    if (Palettised() && std::memcmp(colors_.Entries().data(), presentedColors_.data(), sizeof presentedColors_) != 0) {
        presentedColors_ = colors_.Entries();
        unpresented_ = Bounds();
    }
    const RECT dirty = dirty_;
    dirty_ = RECT{0, 0, 0, 0};
    const RECT unpresented = unpresented_;
    unpresented_ = RECT{0, 0, 0, 0};
    RECT rows = RectUnion(dirty, unpresented);
    if (changedTop_ < changedBottom_) rows = RectUnion(rows, RECT{0, changedTop_, Width(), changedBottom_});
    changedTop_ = changedBottom_ = 0;
    ScreenChanges changes;
    const PixelView now = View();
    const int bytes = BytesPerPixel(now.format);
    // Where the host shows nothing yet across the whole dirty span, the row
    // is given whole whatever differs, with no look at the screen (for a new
    // window never touched: a read would cost each page a fault of its own)
    // and no copy: the copy is out of date there, so the next dirty row
    // there is given whole, and copied then. A copy a frame's changes make
    // wholly out of date is given back.
    const bool unpresentedCoversDirty = unpresented.left <= dirty.left && dirty.right <= unpresented.right;
    for (int y = rows.top; y < rows.bottom; ++y) {
        Span shown;
        Span& stale = stale_[static_cast<size_t>(y)];
        PresentedRow& copy = presented_[static_cast<size_t>(y)];
        // Reported changed: the presented copy no longer holds this span.
        Span& changed = changed_[static_cast<size_t>(y)];
        if (!changed.Empty()) {
            shown = changed;
            stale.Join(changed.left, changed.right);
            changed = Span{};
            copy.marked = false;
            copy.DropWithin(stale.left, stale.right, bytes);
        }
        const bool rowDirty = y >= dirty.top && y < dirty.bottom;
        const bool rowUnpresented = y >= unpresented.top && y < unpresented.bottom;
        if (rowDirty && rowUnpresented && unpresentedCoversDirty) {
            stale.Join(dirty.left, dirty.right);
            copy.DropWithin(stale.left, stale.right, bytes);
            copy.marked = true;
        } else if (rowDirty) {
            const Span differs = copy.Differs(now.Row(y), dirty.left, dirty.right, bytes);
            shown.Join(differs.left, differs.right);
            // Where the copy was out of date, what it matched may not be shown.
            if (!stale.Empty()) {
                shown.Join(std::max(stale.left, static_cast<int>(dirty.left)),
                           std::min(stale.right, static_cast<int>(dirty.right)));
                if (stale.left >= dirty.left && stale.right <= dirty.right) stale = Span{};
            }
            // A row holding nothing is copied from its second marked write
            // on, with no frame's copy between: a window's background erased
            // once before its frames is not held twice.
            if (copy.marked || !copy.pixels.empty()) {
                copy.Take(now.Row(y), differs, bytes);
            } else {
                stale.Join(differs.left, differs.right);
            }
            copy.marked = true;
        }
        if (rowUnpresented) shown.Join(unpresented.left, unpresented.right);
        if (!shown.Empty()) changes.Add(y, shown.left, shown.right);
    }
    return changes;
}

}  // namespace plat
