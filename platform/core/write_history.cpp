#include "core/write_history.h"

#include <algorithm>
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

bool WriteHistory::RepeatsLastCopy(const WriteHistory& dst, const std::vector<RECT>& pieces, POINT shift,
                                   RECT* changed) const {
    if (!copy_.valid || copy_.dstId != dst.id_ || copy_.dstWrites != dst.writes_ || copy_.shift.x != shift.x ||
        copy_.shift.y != shift.y || !SamePieces(copy_.pieces, pieces)) {
        return false;
    }
    *changed = RECT{0, 0, 0, 0};
    if (writes_ == writesAtCopy_) return true;
    if (!sinceRepeatable_ || !beforeRepeatable_) return false;
    size_t same = 0;
    while (same < since_.size() && same < before_.size() && since_[same] == before_[same]) ++same;
    bool any = false;
    for (const std::vector<Write>* list : {&since_, &before_}) {
        for (size_t i = same; i < list->size(); ++i) {
            const RECT& r = (*list)[i].rect;
            *changed = any ? RECT{std::min(changed->left, r.left), std::min(changed->top, r.top),
                                  std::max(changed->right, r.right), std::max(changed->bottom, r.bottom)}
                           : r;
            any = true;
        }
    }
    *changed =
        RECT{changed->left - shift.x, changed->top - shift.y, changed->right - shift.x, changed->bottom - shift.y};
    return true;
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
