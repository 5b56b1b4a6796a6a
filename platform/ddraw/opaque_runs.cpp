#include "ddraw/opaque_runs.h"

#include <algorithm>
#include <cstring>

namespace plat::ddraw {
namespace {

// Below this many pixels a run on average, a call per run costs more than
// the vectorised keyed loop over the whole row.
constexpr int64_t kShortestWorthwhileRun = 8;

bool Keyed(uint32_t pixel, KeyRange key) { return pixel - key.low <= key.high - key.low; }

// Sprite runs are mostly a few dozen pixels: fixed-size copies, which the
// compiler makes a few vector moves, beat a call to memcpy per run. The last
// block may overlap the one before it; source and destination never do.
inline void CopyRun32(uint8_t* out, const uint8_t* in, int pixels) {
    constexpr int kBlock = 8;
    if (pixels >= kBlock) {
        int i = 0;
        for (; i + kBlock <= pixels; i += kBlock) std::memcpy(out + 4 * i, in + 4 * i, 4 * kBlock);
        if (i < pixels) std::memcpy(out + 4 * (pixels - kBlock), in + 4 * (pixels - kBlock), 4 * kBlock);
    } else if (pixels >= 4) {
        std::memcpy(out, in, 16);
        std::memcpy(out + 4 * (pixels - 4), in + 4 * (pixels - 4), 16);
    } else {
        for (int i = 0; i < pixels; ++i) std::memcpy(out + 4 * i, in + 4 * i, 4);
    }
}

}  // namespace

OpaqueRuns::OpaqueRuns(const PixelView& source, KeyRange key) : key_(key) {
    rowStart_.reserve(static_cast<size_t>(source.height) + 1);
    int64_t opaque = 0;
    for (int y = 0; y < source.height; ++y) {
        rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
        int x = 0;
        while (x < source.width) {
            while (x < source.width && Keyed(ReadPixel(source, x, y), key)) ++x;
            const int begin = x;
            while (x < source.width && !Keyed(ReadPixel(source, x, y), key)) ++x;
            if (x > begin) {
                runs_.push_back(Run{begin, x});
                opaque += x - begin;
            }
        }
    }
    rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
    worthwhile_ = opaque >= kShortestWorthwhileRun * static_cast<int64_t>(runs_.size());
    if (!worthwhile_) {
        runs_ = {};
        rowStart_ = {};
    }
}

void OpaqueRuns::CopyPieces(const PixelView& dst, const std::vector<RECT>& pieces, const PixelView& src,
                            POINT shift) const {
    const int bpp = BytesPerPixel(src.format);
    for (const RECT& piece : pieces) {
        const int from = piece.left + shift.x, to = piece.right + shift.x;
        for (int y = piece.top; y < piece.bottom; ++y) {
            const int sy = y + shift.y;
            const uint8_t* in = src.Row(sy);
            uint8_t* out = dst.Row(y);
            for (uint32_t i = rowStart_[sy]; i < rowStart_[sy + 1]; ++i) {
                const int begin = std::max(runs_[i].begin, from), end = std::min(runs_[i].end, to);
                if (begin >= end) continue;
                if (bpp == 4) {
                    CopyRun32(out + (begin - shift.x) * 4, in + begin * 4, end - begin);
                } else {
                    std::memcpy(out + (begin - shift.x), in + begin, static_cast<size_t>(end - begin));
                }
            }
        }
        if (dst.history) {
            dst.history->Copied(piece, src.history, POINT{piece.left + shift.x, piece.top + shift.y},
                                std::make_pair(key_.low, key_.high));
        }
    }
}

}  // namespace plat::ddraw
