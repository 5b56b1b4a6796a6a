// Host keys to the platform's virtual-key codes.
#pragma once

#include <SDL.h>

namespace plat::host {

// The virtual-key code of an SDL key; 0 for keys the game's platform has no code for.
int VirtualKeyFromSdl(SDL_Keycode key);

}  // namespace plat::host
