/*
 * Collects changed spans row by row and keeps their bounding box in step; Within cuts them to a
 * rectangle and feeds them, moved, through Add in the same row order.
 */
#include "core/screen_changes.h"

#include "core/region.h"

#include <algorithm>

namespace plat {

void ScreenChanges::Add(int y, int left, int right) {
    if (rows_.empty()) {
        // Enough for a row each on most frames, in one allocation.
        rows_.reserve(kFirstReserve);
        bounds_ = RECT{left, y, right, y + 1};
    } else {
        bounds_.left = std::min(bounds_.left, static_cast<LONG>(left));
        bounds_.right = std::max(bounds_.right, static_cast<LONG>(right));
        // Relies on y growing from call to call: top stays the first row's.
        bounds_.bottom = y + 1;
    }
    rows_.push_back(RowSpan{y, left, right});
}

ScreenChanges ScreenChanges::Within(const RECT& rect, int dx, int dy) const {
    ScreenChanges part;
    if (RectEmpty(RectIntersect(bounds_, rect))) return part;
    // The binary search needs the rows sorted by y, as Add's callers must leave them.
    auto row =
        std::lower_bound(rows_.begin(), rows_.end(), rect.top, [](const RowSpan& span, int y) { return span.y < y; });
    for (; row != rows_.end() && row->y < rect.bottom; ++row) {
        const int left = std::max(row->left, rect.left), right = std::min(row->right, rect.right);
        if (left < right) part.Add(row->y + dy, left + dx, right + dx);
    }
    return part;
}

}  // namespace plat
