#include "core/write_history.h"

#include <atomic>

namespace plat {
namespace {

// Ids, not addresses, name the pixels: a block freed and another made in its
// place must not pass for the one copied to or from.
uint64_t NextId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SamePieces(const std::vector<RECT>& a, const std::vector<RECT>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!SameRect(a[i], b[i])) return false;
    }
    return true;
}

}  // namespace

bool WriteHistory::Write::operator==(const Write& other) const {
    return SameRect(rect, other.rect) && value == other.value && sourceId == other.sourceId &&
           sourceWrites == other.sourceWrites && origin.x == other.origin.x && origin.y == other.origin.y &&
           keyed == other.keyed && keyLow == other.keyLow && keyHigh == other.keyHigh;
}

WriteHistory::WriteHistory() : id_(NextId()) {}

void WriteHistory::Add(const Write& write) {
    ++writes_;
    if (!sinceRepeatable_) return;
    if (since_.size() == kLongestList) {
        Unrepeatable();
        return;
    }
    since_.push_back(write);
}

void WriteHistory::Filled(const RECT& rect, uint32_t pixel) {
    Write write;
    write.rect = rect;
    write.value = pixel;
    Add(write);
}

void WriteHistory::Copied(const RECT& rect, const WriteHistory* source, POINT origin,
                          std::optional<std::pair<uint32_t, uint32_t>> key) {
    // Reading pixels this same list writes, doing it again may read something else.
    if (!source || source == this) {
        Unrepeatable();
        return;
    }
    Write write;
    write.rect = rect;
    write.sourceId = source->id_;
    write.sourceWrites = source->writes_;
    write.origin = origin;
    if (key) {
        write.keyed = true;
        write.keyLow = key->first;
        write.keyHigh = key->second;
    }
    Add(write);
}

void WriteHistory::Unrepeatable() {
    ++writes_;
    sinceRepeatable_ = false;
    since_.clear();
}

bool WriteHistory::CopyChangesNothing(const WriteHistory& dst, const std::vector<RECT>& pieces, POINT shift) const {
    if (!copy_.valid || copy_.dstId != dst.id_ || copy_.dstWrites != dst.writes_ || copy_.shift.x != shift.x ||
        copy_.shift.y != shift.y || !SamePieces(copy_.pieces, pieces)) {
        return false;
    }
    if (writes_ == writesAtCopy_) return true;
    return sinceRepeatable_ && beforeRepeatable_ && since_ == before_;
}

void WriteHistory::RememberCopy(const WriteHistory& dst, const std::vector<RECT>& pieces, POINT shift) {
    // With nothing written since, the list before still describes the pixels.
    if (writes_ != writesAtCopy_) {
        before_.swap(since_);
        beforeRepeatable_ = sinceRepeatable_;
    }
    since_.clear();
    sinceRepeatable_ = true;
    writesAtCopy_ = writes_;
    copy_.dstId = dst.id_;
    copy_.dstWrites = dst.writes_;
    copy_.pieces = pieces;
    copy_.shift = shift;
    copy_.valid = true;
}

}  // namespace plat
