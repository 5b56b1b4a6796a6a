// Of each row of a picture, the columns from the first to the last that
// changed: what a buffer lacks, or what a frame changed. No Wayland here,
// so tests can reach it.
#pragma once

#include <algorithm>
#include <vector>

namespace plat::host::wayland {

struct ColumnRange {
    int left = 0, right = 0;  // empty when left >= right
    bool Empty() const { return left >= right; }
};

class RowRanges {
public:
    RowRanges() = default;
    // `rows` rows, each whole (`width` wide) or empty.
    RowRanges(int rows, int width, bool whole)
        : ranges_(static_cast<size_t>(std::max(0, rows)), whole ? ColumnRange{0, width} : ColumnRange{}),
          any_(whole && rows > 0 && width > 0) {}

    int Rows() const { return static_cast<int>(ranges_.size()); }
    const ColumnRange& operator[](int y) const { return ranges_[static_cast<size_t>(y)]; }
    bool Any() const { return any_; }

    // Row `y` from `left` to `right` as well.
    void Add(int y, int left, int right) {
        if (y < 0 || y >= Rows() || left >= right) return;
        ColumnRange& range = ranges_[static_cast<size_t>(y)];
        range = range.Empty() ? ColumnRange{left, right}
                              : ColumnRange{std::min(range.left, left), std::max(range.right, right)};
        any_ = true;
    }
    void Add(const RowRanges& other) {
        for (int y = 0; y < std::min(Rows(), other.Rows()); ++y) Add(y, other[y].left, other[y].right);
    }
    void Clear() {
        std::fill(ranges_.begin(), ranges_.end(), ColumnRange{});
        any_ = false;
    }

private:
    std::vector<ColumnRange> ranges_;
    bool any_ = false;
};

}  // namespace plat::host::wayland
