/*
 * Cuts a blit's target into the pieces that may be written, then copies or fills each piece by
 * itself. Pieces are in destination coordinates, and the source of each lies `shift` away. The
 * repeating copy asks the source's write history what can have changed since the last copy, moves
 * only that, and records the copy for the next call. Copies within one block of pixels go through
 * the plain copy, which deals with overlap.
 */
#include "ddraw/blit.h"

#include "core/shortcuts.h"

#include <algorithm>

namespace plat::ddraw {

bool ProperRect(const RECT& rect) { return rect.left < rect.right && rect.top < rect.bottom; }

bool RectInside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Empty when nothing may be written. With target (0,0)-(100,50), bounds (0,0)-(80,80) and a
// visible rectangle (60,0)-(120,100), `within` is (0,0)-(80,50) and the piece is (60,0)-(80,50).
std::vector<RECT> ClipTarget(const RECT& target, const RECT& bounds, const Region& clip) {
    const RECT within = RectIntersect(target, bounds);
    std::vector<RECT> pieces;
    if (RectEmpty(within)) return pieces;
    for (const RECT& visible : clip.Rects()) {
        const RECT piece = RectIntersect(visible, within);
        if (!RectEmpty(piece)) pieces.push_back(piece);
    }
    return pieces;
}

namespace {

// `pieces` must not be empty, since front() of an empty vector is undefined; callers check first.
RECT Bounding(const std::vector<RECT>& pieces) {
    RECT all = pieces.front();
    for (const RECT& piece : pieces) all = RectUnion(all, piece);
    return all;
}

void CopyPiece(const PixelView& dst, const RECT& piece, const PixelView& src, POINT shift,
               const std::optional<KeyRange>& key) {
    const RECT from = RectOffset(piece, shift.x, shift.y);
    if (!key) {
        CopyPixels(dst, piece.left, piece.top, src, from);
    } else if (src.format == PixelFormat::Indexed8 && key->low > 0xFF) {
        // No index can match a key above 255.
        CopyPixels(dst, piece.left, piece.top, src, from);
    } else {
        CopyPixelsKeyed(dst, piece.left, piece.top, src, from, key->low, key->high);
    }
}

}  // namespace

void CopyPieces(const PixelView& dst, const std::vector<RECT>& pieces, const PixelView& src, POINT shift,
                const std::optional<KeyRange>& key) {
    if (pieces.empty()) return;
    // Indices are copied as they are, whatever palettes the two views carry.
    PixelView source = src;
    source.colors = dst.colors;

    const RECT written = Bounding(pieces);
    const RECT read = RectOffset(written, shift.x, shift.y);
    // Tested on the bounds of all pieces together, since one piece may read what another has
    // written. At worst the source is taken aside without need.
    const bool overlapping = src.bits == dst.bits && !RectEmpty(RectIntersect(written, read));
    if (!overlapping) {
        for (const RECT& piece : pieces) CopyPiece(dst, piece, source, shift, key);
        return;
    }
    // Rows copied in order would read pixels already overwritten: take the
    // source aside first.
    PixelStorage aside(src.format, read.right - read.left, read.bottom - read.top);
    if (!aside.Valid()) return;
    PixelView copy = aside.View(dst.colors);
    CopyPixels(copy, 0, 0, source, read);
    // The copy's first pixel is the one at read's corner, so the shift moves by that much. With
    // written.left 20 and shift.x 5, read.left is 25 and toCopy.x is -20: a piece at column 20
    // reads column 0.
    const POINT toCopy{shift.x - read.left, shift.y - read.top};
    for (const RECT& piece : pieces) CopyPiece(dst, piece, copy, toCopy, key);
}

namespace {

// CopyPieces without a key, telling `changed` (when given) what changed:
// every row of the pieces, where the copy is made the plain way.
void CopyPiecesTelling(const PixelView& dst, const std::vector<RECT>& pieces, const PixelView& src, POINT shift,
                       const std::function<void(int y, int left, int right)>* changed) {
    if (!changed || src.bits == dst.bits || !TakeShortcuts()) {
        CopyPieces(dst, pieces, src, shift, std::nullopt);
        if (!changed) return;
        for (const RECT& piece : pieces) {
            for (int y = piece.top; y < piece.bottom; ++y) (*changed)(y, piece.left, piece.right);
        }
        return;
    }
    // Indices are copied as they are, whatever palettes the two views carry.
    PixelView source = src;
    source.colors = dst.colors;
    for (const RECT& piece : pieces) {
        CopyPixelsTellingChanges(dst, piece.left, piece.top, source, RectOffset(piece, shift.x, shift.y), *changed);
    }
}

}  // namespace

RECT CopyPiecesAgain(const PixelView& dst, const std::vector<RECT>& pieces, const PixelView& src, POINT shift,
                     const std::function<void(int y, int left, int right)>* tell) {
    if (pieces.empty()) return RECT{0, 0, 0, 0};
    if (!src.history || !dst.history || !TakeShortcuts()) {
        CopyPiecesTelling(dst, pieces, src, shift, tell);
        return Bounding(pieces);
    }
    std::vector<RECT> changed;
    std::vector<RECT> moved;
    if (src.history->RepeatsLastCopy(*dst.history, pieces, shift, &changed)) {
        // The parts may overlap: what the first moves, the next finds the same.
        for (const RECT& piece : pieces) {
            for (const RECT& part : changed) {
                const RECT both = RectIntersect(piece, part);
                if (!RectEmpty(both)) moved.push_back(both);
            }
        }
    } else {
        moved = pieces;
    }
    CopyPiecesTelling(dst, moved, src, shift, tell);
    // Must follow the copy, so that the count of `dst` writes recorded includes this one;
    // otherwise the next call would see `dst` as written since and move everything. All of
    // `pieces` is recorded, not `moved`, because the next call compares its whole list.
    src.history->RememberCopy(*dst.history, pieces, shift);
    return moved.empty() ? RECT{0, 0, 0, 0} : Bounding(moved);
}

void FillPieces(const PixelView& dst, const std::vector<RECT>& pieces, uint32_t pixel) {
    for (const RECT& piece : pieces) FillPixels(dst, piece, pixel);
}

void SwapPixels(const PixelView& a, const PixelView& b) {
    const size_t rowBytes = static_cast<size_t>(a.width) * BytesPerPixel(a.format);
    for (int y = 0; y < a.height; ++y) std::swap_ranges(a.Row(y), a.Row(y) + rowBytes, b.Row(y));
    // Neither list of writes describes the pixels its block now holds. Ending both makes the next
    // copy from either a full one, and drops the remembered fill.
    for (const PixelView* view : {&a, &b}) {
        if (view->history) view->history->Unrepeatable();
    }
}

}  // namespace plat::ddraw
