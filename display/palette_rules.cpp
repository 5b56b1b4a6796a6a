// Palette rules. A channel that adds up to 256 or more saturates at 255, so
// the brightest entries come out white instead of wrapping round to dark.
#include "display/palette_rules.h"

namespace {

BYTE Channel(int sum) { return static_cast<BYTE>(sum > 255 ? 255 : sum); }

int Bit(int value, int bit) { return (value >> bit) & 1; }

int Field(int value, int shift) { return (value >> shift) & 3; }

}  // namespace

PALETTEENTRY PaletteEntry4Bit(int index) {
    const int bright = 128 * Bit(index, 3);
    PALETTEENTRY entry;
    entry.peRed = Channel(128 * Bit(index, 2) + bright);
    entry.peGreen = Channel(128 * Bit(index, 1) + bright);
    entry.peBlue = Channel(128 * Bit(index, 0) + bright);
    entry.peFlags = 0;
    return entry;
}

PALETTEENTRY PaletteEntry8Bit(int index) {
    const int intensity = Field(index, 6);
    PALETTEENTRY entry;
    entry.peRed = Channel(64 * (Field(index, 4) + intensity));
    entry.peGreen = Channel(64 * (Field(index, 2) + intensity));
    entry.peBlue = Channel(64 * (Field(index, 0) + intensity));
    entry.peFlags = 0;
    return entry;
}
