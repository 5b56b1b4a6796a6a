/*
 * Maps an SDL keycode to a virtual-key code, by offset within runs of consecutive keycodes and by
 * a switch for the rest.
 */
#include "host/sdl/sdl_keys.h"

#include <windows.h>

namespace plat::host {

int VirtualKeyFromSdl(SDL_Keycode key) {
    // Works on SDL's lowercase keycodes: SDLK_c gives 'A' + 2, which is 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
    switch (key) {
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_TAB:
            return VK_TAB;
        // Both sides share one code; SdlInput counts holders per code, so KeyUp waits until both
        // are released.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
            return VK_MENU;
        default:
            // TranslateKey drops a key that gives 0.
            return 0;
    }
}

}  // namespace plat::host
