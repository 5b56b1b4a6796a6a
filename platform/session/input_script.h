// The input script format, shared by replay and recording: one timed event a
// line (`<ms> down KEY`, `<ms> up KEY`, `<ms> tap KEY`, `<ms> repeat KEY`,
// `<ms> tick`, `<ms> capture FILE`, `<ms> close`), `#` starting a comment. A
// script with `tick` lines gives the program its WM_TIMER messages itself,
// one a line, in their turn with the keys (user/host_input.h); `repeat` is a
// held key's auto-repeat.
#pragma once

#include "host/backend.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace plat::session {

// One event of a script at its time.
struct ScriptEvent {
    uint64_t timeMs = 0;
    host::HostEvent event;  // a key going down or up, or a close
    std::string capture;    // when not empty: no event, a picture of the frame window to this file
    bool tick = false;      // when true: no event, one WM_TIMER for the program
};

// A script's events in time order, kept in eight bytes each (the names of
// the captures' files apart), so that the largest script a run takes costs
// a small multiple of its file. Read back as ScriptEvent values.
class InputScript {
public:
    // The latest time an event can have; later ones are taken as this.
    static constexpr uint64_t kLatestMs = (uint64_t(1) << 53) - 1;

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ScriptEvent;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = ScriptEvent;
        Iterator(const InputScript* script, size_t index) : script_(script), index_(index) {}
        ScriptEvent operator*() const { return (*script_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) { return Iterator(script_, index_++); }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }
        bool operator!=(const Iterator& other) const { return index_ != other.index_; }

    private:
        const InputScript* script_;
        size_t index_;
    };

    // Appends an event; one earlier than the last is taken at the last's time.
    void Add(const ScriptEvent& event);

    size_t size() const { return events_.size(); }
    bool empty() const { return events_.empty(); }
    ScriptEvent operator[](size_t index) const;
    uint64_t TimeAt(size_t index) const { return events_[index] >> kTimeShift; }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, events_.size()); }

    bool HasTicks() const { return ticks_; }
    bool HasRepeats() const { return repeats_; }

private:
    enum class Kind : uint8_t { Down, Repeat, Up, Close, Tick, Capture };
    static constexpr int kTimeShift = 11;  // below: the kind (3 bits) and the key (8 bits)
    // In blocks, so the script never needs its size twice over while it grows.
    std::deque<uint64_t> events_;
    std::vector<std::pair<size_t, std::string>> captures_;  // by event index
    bool ticks_ = false;
    bool repeats_ = false;
};

// Parses a whole script. `source` names it in errors: "<source>:<line>: <reason>".
// Events come back in time order, a tap as its down and its up a millisecond later.
bool ParseInputScript(const std::string& text, const std::string& source, InputScript* events, std::string* error);
// Reads and parses the file, a regular file or a pipe of at most 32 MiB;
// "<path>: cannot read (<reason>)" when it cannot be read or is refused.
bool ReadInputScript(const std::string& path, InputScript* events, std::string* error);

}  // namespace plat::session
