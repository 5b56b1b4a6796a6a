// Memory a display server can read pixels from without a copy.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

struct SharedBlock {
    uint8_t* bits = nullptr;  // null when none could be had
    int id = -1;              // what the display server attaches by
};

// A zeroed block of `bytes`, gone when the last user detaches it.
SharedBlock AttachSharedBlock(size_t bytes);
void DetachSharedBlock(uint8_t* bits);

}  // namespace plat
