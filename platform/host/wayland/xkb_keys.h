// The virtual-key codes the game reads, from xkbcommon's key symbols: the
// symbol a key gives unshifted, so that Shift+1 is still the key '1'.
#pragma once

#include <cstdint>

namespace plat::host::wayland {

// 0 for a key the program has no code for.
int VirtualKeyFromKeysym(uint32_t keysym);

}  // namespace plat::host::wayland
