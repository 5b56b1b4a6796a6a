// What was written to a block of pixels since it was last copied to another,
// as the list of writes, so that a copy that would change nothing is not made.
// How this and the presenters' changes fit together: core/virtual_screen.h.
//
// A game redraws its frame every tick (clear the field, draw the sprites,
// copy the result to the screen) though often nothing moved. A list of
// writes that only overwrite (fills, and copies from other pixels that have
// not changed) gives the same pixels when it is done again over its own
// result. So when the writes since the last copy repeat the writes before
// it, and the destination was not written since, the destination already
// holds what the copy would put there.
//
// The same frame drawn over its last picture also fills its field again
// where it already holds the fill's colour: the history keeps the last large
// fill and where anything was written over it since, so that a fill of the
// same colour within it writes only those parts.
//
// Only blocks whose every write reports here may be tracked: the screen and
// DirectDraw surfaces, which no caller can write through a raw pointer.
#pragma once

#include <windef.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace plat {

class WriteHistory {
public:
    WriteHistory();

    // Every write reports here, with the rectangle of the destination written.
    void Filled(const RECT& rect, uint32_t pixel);
    // `source` is the history of the pixels read (null when untracked), from
    // `origin` on; `key` is the range of source values left out, if any.
    void Copied(const RECT& rect, const WriteHistory* source, POINT origin,
                std::optional<std::pair<uint32_t, uint32_t>> key = std::nullopt);
    // A write that need not give the same pixels when done again, anywhere.
    void Unrepeatable();
    // The same, known to lie within `rect`.
    void Unrepeatable(const RECT& rect);

    // The parts of `rect` (possibly overlapping) that a fill with `pixel`
    // must write for the pixels to be as if all of `rect` were: all of it,
    // unless it lies within the last large fill of the same pixel.
    void PartsToFill(const RECT& rect, uint32_t pixel, std::vector<RECT>* parts) const;

    // Changes whenever the pixels may have changed.
    uint64_t Writes() const { return writes_; }

    // When copying `pieces` (destination coordinates, the source lying
    // `shift` from them) from these pixels to `dst` repeats the last copy from
    // here onto a `dst` not written since, true, and `changed` is where in the
    // destination the copy may change pixels, as rectangles that may overlap
    // (none when nothing changes). Of two lists of writes that begin alike,
    // only where the rest of either wrote can differ.
    bool RepeatsLastCopy(const WriteHistory& dst, const std::vector<RECT>& pieces, POINT shift,
                         std::vector<RECT>* changed) const;
    // The copy is done (or found to change nothing) and `dst` reported its writes.
    void RememberCopy(const WriteHistory& dst, const std::vector<RECT>& pieces, POINT shift);

private:
    struct Write {
        RECT rect{};
        uint32_t value = 0;     // a fill's pixel
        uint64_t sourceId = 0;  // 0: a fill
        uint64_t sourceWrites = 0;
        POINT origin{};
        bool keyed = false;
        uint32_t keyLow = 0, keyHigh = 0;
        bool operator==(const Write& other) const;
    };
    // A surface written often but never copied out stops keeping a list.
    static constexpr size_t kLongestList = 64;

    void Add(const Write& write);
    void EndRepeats();
    // `rect` was written: the last fill no longer holds there.
    void WrittenOverFill(const RECT& rect);
    void RememberFill(const RECT& rect, uint32_t pixel);

    const uint64_t id_;
    uint64_t writes_ = 0;
    // Since the last copy, and between the one before it and the last.
    std::vector<Write> since_, before_;
    bool sinceRepeatable_ = true, beforeRepeatable_ = false;
    uint64_t writesAtCopy_ = 0;
    // The last large fill, and the parts of it written since (they may overlap).
    struct {
        bool valid = false;
        RECT rect{};
        uint32_t pixel = 0;
        std::vector<RECT> writtenOver;
    } fill_;
    struct {
        uint64_t dstId = 0;
        uint64_t dstWrites = 0;
        std::vector<RECT> pieces;
        POINT shift{};
        bool valid = false;
    } copy_;
};

}  // namespace plat
