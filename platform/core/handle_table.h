// Maps opaque handle values to the objects behind them. Values are never
// reused within a run, so a stale handle finds nothing instead of a stranger.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace plat {

// A handle's kind in its top bits: the 16-bit tag itself where handles are
// 64 bits wide; where they are 32 (the browser), a byte that still tells the
// layer's tags apart, so that 24 bits are left to count.
constexpr bool kWideHandles = sizeof(uintptr_t) >= 8;
constexpr uintptr_t HandleTag(uintptr_t tag) {
    return kWideHandles ? tag << (kWideHandles ? 48 : 0) : (((tag ^ (tag >> 8)) & 0x7F) | 0x80) << 24;
}
constexpr uintptr_t kHandleTagMask =
    kWideHandles ? uintptr_t{0xFFFF} << (kWideHandles ? 48 : 0) : uintptr_t{0xFF} << 24;

template <typename Object>
class HandleTable {
public:
    // `tag` goes into the top bits so handles of different kinds never collide.
    explicit HandleTable(uintptr_t tag) : tag_(HandleTag(tag)) {}

    uintptr_t Add(std::unique_ptr<Object> object) {
        uintptr_t value = tag_ | next_++;
        objects_[value] = std::move(object);
        return value;
    }

    Object* Find(uintptr_t value) const {
        auto it = objects_.find(value);
        return it == objects_.end() ? nullptr : it->second.get();
    }

    template <typename Handle>
    Object* Find(Handle handle) const {
        return Find(reinterpret_cast<uintptr_t>(handle));
    }

    // Removes the entry and hands the object back, so it can be torn down
    // after its handle is already invalid.
    std::unique_ptr<Object> Remove(uintptr_t value) {
        auto it = objects_.find(value);
        if (it == objects_.end()) return nullptr;
        std::unique_ptr<Object> object = std::move(it->second);
        objects_.erase(it);
        return object;
    }

    size_t Size() const { return objects_.size(); }
    void Clear() { objects_.clear(); }

    template <typename Fn>
    void ForEach(Fn fn) const {
        for (const auto& [value, object] : objects_) fn(value, *object);
    }

private:
    uintptr_t tag_;
    uintptr_t next_ = 1;
    std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects_;
};

template <typename Handle>
Handle ToHandle(uintptr_t value) {
    return reinterpret_cast<Handle>(value);
}

}  // namespace plat
