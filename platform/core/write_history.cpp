#include "core/write_history.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace plat {
namespace {

// Ids, not addresses, name the pixels: a block freed and another made in its
// place must not pass for the one copied to or from.
uint64_t NextId() {
    // Starts at 1 because a Write with sourceId 0 is a fill.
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

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

int64_t Area(const RECT& r) { return Empty(r) ? 0 : int64_t{r.right - r.left} * (r.bottom - r.top); }

RECT Bound(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Intersection(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// The rectangles a list of what was written holds at most: a frame's
// sprites, with room to spare.
constexpr size_t kMostCovering = 32;

// Adds `rect` to a list of at most `most` rectangles that together cover
// what was written. It joins one whose bounds with it cover nothing more
// than the two do (a sprite's old and new places, a row of tiles); others
// may overlap it, which costs less than covering pixels nothing wrote. A
// full list takes it into the rectangle that grows least.
void AddCovering(std::vector<RECT>* list, RECT rect, size_t most) {
    if (Empty(rect)) return;
    for (size_t i = 0; i < list->size();) {
        const RECT& other = (*list)[i];
        if (Inside(rect, other)) return;
        const RECT both = Bound(rect, other);
        if (Area(both) <= Area(rect) + Area(other)) {
            rect = both;
            (*list)[i] = list->back();
            list->pop_back();
            i = 0;
            continue;
        }
        ++i;
    }
    if (list->size() >= most) {
        size_t best = 0;
        int64_t leastGrowth = INT64_MAX;
        for (size_t i = 0; i < list->size(); ++i) {
            const int64_t growth = Area(Bound(rect, (*list)[i])) - Area((*list)[i]);
            if (growth < leastGrowth) {
                leastGrowth = growth;
                best = i;
            }
        }
        rect = Bound(rect, (*list)[best]);
        (*list)[best] = list->back();
        list->pop_back();
        AddCovering(list, rect, most);
        return;
    }
    list->push_back(rect);
}

// Parts that between them cover most of their bounds become those bounds:
// one long row a line costs less than several short ones over the same
// pixels, some of them twice.
void JoinWhenMostlyCovered(std::vector<RECT>* parts) {
    if (parts->size() < 2) return;
    RECT bounds = parts->front();
    int64_t area = 0;
    for (const RECT& part : *parts) {
        bounds = Bound(bounds, part);
        area += Area(part);
    }
    if (area * 4 >= Area(bounds) * 3) parts->assign(1, bounds);
}

}  // namespace

bool WriteHistory::Write::operator==(const Write& other) const {
    return SameRect(rect, other.rect) && value == other.value && sourceId == other.sourceId &&
           sourceWrites == other.sourceWrites && origin.x == other.origin.x && origin.y == other.origin.y &&
           keyed == other.keyed && keyLow == other.keyLow && keyHigh == other.keyHigh;
}

WriteHistory::WriteHistory() : id_(NextId()) {}

void WriteHistory::Add(const Write& write) {
    WrittenOverFill(write.rect);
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
    RememberFill(rect, pixel);
}

void WriteHistory::RememberFill(const RECT& rect, uint32_t pixel) {
    if (!fill_.valid || Area(rect) >= Area(fill_.rect)) {
        fill_.valid = true;
        fill_.rect = rect;
        fill_.pixel = pixel;
        fill_.writtenOver.clear();
        return;
    }
    // A smaller fill of the same pixel puts back what it covers.
    if (pixel != fill_.pixel) return;
    std::vector<RECT>& over = fill_.writtenOver;
    over.erase(std::remove_if(over.begin(), over.end(), [&](const RECT& r) { return Inside(r, rect); }), over.end());
}

void WriteHistory::WrittenOverFill(const RECT& rect) {
    if (!fill_.valid) return;
    AddCovering(&fill_.writtenOver, Intersection(rect, fill_.rect), kMostCovering);
}

void WriteHistory::PartsToFill(const RECT& rect, uint32_t pixel, std::vector<RECT>* parts) const {
    parts->clear();
    if (!fill_.valid || pixel != fill_.pixel || !Inside(rect, fill_.rect)) {
        parts->push_back(rect);
        return;
    }
    for (const RECT& over : fill_.writtenOver) {
        const RECT part = Intersection(over, rect);
        if (!Empty(part)) parts->push_back(part);
    }
    JoinWhenMostlyCovered(parts);
}

void WriteHistory::Copied(const RECT& rect, const WriteHistory* source, POINT origin,
                          std::optional<std::pair<uint32_t, uint32_t>> key) {
    // Reading pixels this same list writes, doing it again may read something else.
    if (!source || source == this) {
        Unrepeatable(rect);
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
    fill_.valid = false;
    EndRepeats();
}

void WriteHistory::Unrepeatable(const RECT& rect) {
    WrittenOverFill(rect);
    EndRepeats();
}

void WriteHistory::EndRepeats() {
    ++writes_;
    sinceRepeatable_ = false;
    since_.clear();
}

bool WriteHistory::RepeatsLastCopy(const WriteHistory& dst, const std::vector<RECT>& pieces, POINT shift,
                                   std::vector<RECT>* changed) const {
    if (!copy_.valid || copy_.dstId != dst.id_ || copy_.dstWrites != dst.writes_ || copy_.shift.x != shift.x ||
        copy_.shift.y != shift.y || !SamePieces(copy_.pieces, pieces)) {
        return false;
    }
    changed->clear();
    if (writes_ == writesAtCopy_) return true;
    if (!sinceRepeatable_ || !beforeRepeatable_) return false;
    size_t same = 0;
    while (same < since_.size() && same < before_.size() && since_[same] == before_[same]) ++same;
    for (const std::vector<Write>* list : {&since_, &before_}) {
        for (size_t i = same; i < list->size(); ++i) AddCovering(changed, (*list)[i].rect, kMostCovering);
    }
    JoinWhenMostlyCovered(changed);
    for (RECT& r : *changed) r = RECT{r.left - shift.x, r.top - shift.y, r.right - shift.x, r.bottom - shift.y};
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
    // Taken after dst reported the copy's own writes; taken sooner, that report alone would make
    // the next RepeatsLastCopy fail.
    copy_.dstWrites = dst.writes_;
    copy_.pieces = pieces;
    copy_.shift = shift;
    copy_.valid = true;
}

}  // namespace plat
