// The desktop: one block of pixels holding every top-level window, as the
// host display would show it. Window device contexts and DirectDraw's primary
// surface both draw here; the host backend presents what changed.
//
// WHAT CHANGED, in one place. Two steps keep work off frames that change
// little, and nothing else skips anything:
// - Writing: DirectDraw does not copy pixels that would come out the same
//   (core/write_history.h), so a frame redrawn alike writes little here.
// - Presenting: every write reports what it wrote. DirectDraw's copy of a
//   frame onto the screen, the one write of every frame, compares each row
//   as it copies it and reports the span that changed (MarkChanged); every
//   other write marks its rectangle dirty (MarkDirty). Before the program
//   waits, TakeChanges compares the dirty rows with a copy of what was last
//   presented and gives, row by row, the span from the first to the last
//   pixel that differs, joined with the spans reported changed. That copy
//   is kept only of rows marked dirty twice with no frame's copy between
//   (black elsewhere); where it is not kept, where a changed span was
//   reported, or where a window shown anew was given whole, it is out of
//   date, and a later dirty row there is given whole.
//   Each backend's presenter (SDL's, the page's) shows exactly those spans
//   of its window and compares nothing itself; the headless host shows
//   nothing.
// A stale picture is so either a write that reported less than it wrote, or
// a presenter that did not show a span it was given.
#pragma once

#include "core/pixels.h"
#include "core/screen_changes.h"

#include <vector>

namespace plat {

class VirtualScreen {
public:
    static VirtualScreen& Get();

    // Sets the display mode; the pixels start black. Depths 4 and 8 are
    // palettised, 15 to 32 are direct colour. False for an unsupported mode.
    // False too, with the mode unchanged, when memory cannot hold the pixels.
    bool SetMode(int width, int height, int bitsPerPixel);
    static bool SupportedDepth(int bitsPerPixel);
    // The mode the host started with, which RestoreMode goes back to. Given
    // before the screen's first use, it is the mode the screen is made in,
    // so no screen of another size is made first (the page's memory is
    // cleared as it is handed out, so a desktop-sized one would cost its start).
    static void SetInitialMode(int width, int height, int bitsPerPixel);
    bool RestoreMode();

    int Width() const { return storage_.Width(); }
    int Height() const { return storage_.Height(); }
    int BitsPerPixel() const { return bitsPerPixel_; }
    bool Palettised() const { return bitsPerPixel_ <= 8; }
    RECT Bounds() const { return RECT{0, 0, Width(), Height()}; }

    PixelView View() { return storage_.View(&colors_); }
    // The colours of a palettised mode: the palette attached to the primary
    // surface, or a default spread until one is.
    ColorTable& Colors() { return colors_; }
    void ResetColors();

    // Drawing code reports what it wrote.
    void MarkDirty(const RECT& rect);
    // Or, where it knows, the span of row y that it changed.
    void MarkChanged(int y, int left, int right);
    // What was written since the last call, without comparing: for tests of
    // what the drawing code reports.
    RECT TakeDirty();
    // What differs from the last presented picture, which it then becomes.
    // After a change of palette every pixel differs.
    ScreenChanges TakeChanges();
    // The host shows nothing there yet (a window it has just made): the next
    // changes hold all of `rect`.
    void ForgetPresented(const RECT& rect);

private:
    VirtualScreen(int width, int height, int bitsPerPixel);
    static VirtualScreen* made_;
    PixelStorage storage_;
    int bitsPerPixel_ = 32;
    int initialWidth_, initialHeight_, initialBits_;
    ColorTable colors_;
    // Of one row, the columns from left to right; none while left >= right.
    struct Span {
        int left = 0, right = 0;
        bool Empty() const { return left >= right; }
        void Join(int l, int r);
    };
    RECT dirty_{0, 0, 0, 0};
    // The spans reported changed since the last present, each row's in one;
    // rows changedTop_ to changedBottom_ hold every one there is.
    std::vector<Span> changed_;
    int changedTop_ = 0, changedBottom_ = 0;
    // The last presented picture, where no changed span was reported since
    // it was compared last: outside dirty_ and stale_ it equals the screen,
    // so only dirty rows are compared; both start black. Each row holds only
    // the columns where a dirty row differed from it (black elsewhere), and
    // only once a row is marked twice with no frame's copy between: a window
    // drawn by frames that say what they changed, its background erased
    // before them, costs nothing here.
    struct PresentedRow {
        int left = 0;
        std::vector<uint8_t> pixels;
        // The row's pixels from column `left` on, holding [left, right).
        uint8_t* Reach(int l, int r, int bytes);
        // Gives the memory back when every column held lies in [l, r).
        void DropWithin(int l, int r, int bytes);
        // The span of columns [l, r) where the screen's `row` differs from
        // the copy; Take copies such a span in.
        Span Differs(const uint8_t* row, int l, int r, int bytes) const;
        void Take(const uint8_t* row, const Span& span, int bytes);
        // A marked write was compared here since the last frame's copy.
        bool marked = false;
    };
    std::vector<PresentedRow> presented_;
    std::vector<Span> stale_;
    std::array<PALETTEENTRY, 256> presentedColors_{};
    RECT unpresented_{0, 0, 0, 0};
};

}  // namespace plat
