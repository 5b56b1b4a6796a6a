// The page draws from a copy of the changed rows; there is no display server
// to share memory with, so every block is private.
#include "core/shared_memory.h"

namespace plat {

SharedBlock AttachSharedBlock(size_t) { return {}; }
void DetachSharedBlock(uint8_t*) {}

}  // namespace plat
