#include "core/screen_changes.h"

#include "core/region.h"

#include <algorithm>

namespace plat {

void ScreenChanges::Add(int y, int left, int right) {
    rows_.push_back(RowSpan{y, left, right});
    bounds_ = RectUnion(bounds_, RECT{left, y, right, y + 1});
}

ScreenChanges ScreenChanges::Within(const RECT& rect, int dx, int dy) const {
    ScreenChanges part;
    if (RectEmpty(RectIntersect(bounds_, rect))) return part;
    auto row = std::lower_bound(rows_.begin(), rows_.end(), rect.top,
                                [](const RowSpan& span, int y) { return span.y < y; });
    for (; row != rows_.end() && row->y < rect.bottom; ++row) {
        const int left = std::max(row->left, rect.left), right = std::min(row->right, rect.right);
        if (left < right) part.Add(row->y + dy, left + dx, right + dx);
    }
    return part;
}

}  // namespace plat
