// What a present has to show: the pixels of the screen that differ from what
// was last presented, row by row (virtual_screen.h says how they are found).
#pragma once

#include <windef.h>

#include <vector>

namespace plat {

// Of one row, the columns from its first to its last changed pixel.
struct RowSpan {
    int y = 0;
    int left = 0, right = 0;
};

class ScreenChanges {
public:
    // Rows come top to bottom, each once, never empty.
    void Add(int y, int left, int right);

    bool Empty() const { return rows_.empty(); }
    const std::vector<RowSpan>& Rows() const { return rows_; }
    RECT Bounds() const { return bounds_; }

    // The spans cut to `rect` and moved by (dx, dy): one window's part, in
    // its own coordinates.
    ScreenChanges Within(const RECT& rect, int dx = 0, int dy = 0) const;

private:
    static constexpr size_t kFirstReserve = 512;
    std::vector<RowSpan> rows_;
    RECT bounds_{0, 0, 0, 0};
};

}  // namespace plat
