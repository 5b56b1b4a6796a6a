// A run of XRGB pixels copied into a Wayland buffer with their unused byte
// all ones, which a compositor may read as alpha: the window's one copy of
// each frame. No Wayland here, so tests can reach it.
#pragma once

#include <cstdint>

namespace plat::host::wayland {

void CopyOpaque(const uint32_t* from, uint32_t* out, int count);

}  // namespace plat::host::wayland
