// What the game relies on in its pictures, checked before any is written:
// black is the colour key, so no drawn pixel may become black on any screen
// the game runs on, and each sprite's anchor must sit on the character.
#pragma once

#include "canvas.h"
#include "character.h"

#include <string>

namespace artgen {

// The entry of the 8-bit display palette an 8-bit screen shows `colour` as:
// entry i holds min(255, 64 * (level + intensity)) per channel, with blue,
// green and red levels in bits 0-1, 2-3 and 4-5 and the intensity in bits
// 6-7; the nearest by squared distance, ties to the lower entry.
int NearestDisplayEntry(Rgb colour);

// Every opaque pixel must map to an entry other than 0 (black, the key).
void CheckKeySafe(const Canvas& picture, const std::string& name);

// Key-safe, the pixel just above the anchor opaque and not white, and the
// anchor row (the ground under the feet) clear.
void CheckSprite(const Sprite& sprite, const std::string& name);

// At least 200 x 110, key-safe, six item pictures in their rectangles, each
// highlighted look different from its normal look.
void CheckMenu(const Canvas& menu, const std::string& name);

// 640 x 480 and opaque everywhere: it is drawn without a colour key.
void CheckTitle(const Canvas& title, const std::string& name);

}  // namespace artgen
