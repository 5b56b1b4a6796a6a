// The pixels of a colour-keyed source that a keyed blit writes, found once
// as runs along each row: the blit is then one block copy per run, and
// neither the key nor the destination is looked at again.
#pragma once

#include "core/pixels.h"
#include "ddraw/blit.h"

#include <cstdint>
#include <vector>

namespace plat::ddraw {

class OpaqueRuns {
public:
    // The runs of `source` outside `key`, compared as CopyPixelsKeyed does.
    OpaqueRuns(const PixelView& source, KeyRange key);

    bool Matches(KeyRange key) const { return key.low == key_.low && key.high == key_.high; }
    // False when the runs are so short that the plain keyed loop is faster.
    bool Worthwhile() const { return worthwhile_; }

    // As CopyPieces with this key, from the source the runs were found in.
    // The two views must not share pixels.
    void CopyPieces(const PixelView& dst, const std::vector<RECT>& pieces, const PixelView& src, POINT shift) const;

private:
    struct Run {
        int32_t begin;
        int32_t end;
    };
    KeyRange key_;
    bool worthwhile_ = false;
    std::vector<Run> runs_;
    // Row y's runs are runs_[rowStart_[y]] up to runs_[rowStart_[y + 1]].
    std::vector<uint32_t> rowStart_;
};

}  // namespace plat::ddraw
