/*
 * Turns one key symbol into one virtual-key code, statelessly: letters, digits and F1 to F12 by
 * offset within their runs, the rest through a switch.
 */
#include "host/wayland/xkb_keys.h"

#include <windows.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace plat::host::wayland {

int VirtualKeyFromKeysym(uint32_t keysym) {
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) return 'A' + static_cast<int>(keysym - XKB_KEY_a);
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) return 'A' + static_cast<int>(keysym - XKB_KEY_A);
    // Shifted digits are not covered: on a US layout Shift+1 gives exclam, which ends as 0, so
    // callers must pass the unshifted symbol.
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) return '0' + static_cast<int>(keysym - XKB_KEY_0);
    // F1 gives 0x70 and F12 0x70 + 11 = 0x7B.
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12) return 0x70 + static_cast<int>(keysym - XKB_KEY_F1);
    switch (keysym) {
        case XKB_KEY_Left:
            return VK_LEFT;
        case XKB_KEY_Right:
            return VK_RIGHT;
        case XKB_KEY_Up:
            return VK_UP;
        case XKB_KEY_Down:
            return VK_DOWN;
        case XKB_KEY_Return:
        // Both Enter keys share one code, so a caller tracking holds must count them.
        case XKB_KEY_KP_Enter:
            return VK_RETURN;
        case XKB_KEY_Escape:
            return VK_ESCAPE;
        case XKB_KEY_space:
            return VK_SPACE;
        case XKB_KEY_BackSpace:
            return VK_BACK;
        case XKB_KEY_Tab:
        case XKB_KEY_ISO_Left_Tab:
            return VK_TAB;
        case XKB_KEY_Shift_L:
        case XKB_KEY_Shift_R:
            return VK_SHIFT;
        case XKB_KEY_Control_L:
        case XKB_KEY_Control_R:
            return VK_CONTROL;
        case XKB_KEY_Alt_L:
        case XKB_KEY_Alt_R:
            return VK_MENU;
        default:
            return 0;
    }
}

}  // namespace plat::host::wayland
