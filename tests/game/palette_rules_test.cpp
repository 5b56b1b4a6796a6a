// The palette colours for 4- and 8-bit desktops, saturation included.
#include <gtest/gtest.h>

#include "display/palette_rules.h"

namespace {

// Checks single palette entries against hand-written colours: each case carries an index with its
// expected channels, and ExpectEntry compares them, requires zero flags and names the index on
// failure.
struct PaletteCase {
    int index;
    int red, green, blue;
};

void ExpectEntry(const PALETTEENTRY& entry, const PaletteCase& expected) {
    EXPECT_EQ(entry.peRed, expected.red) << "entry " << expected.index;
    EXPECT_EQ(entry.peGreen, expected.green) << "entry " << expected.index;
    EXPECT_EQ(entry.peBlue, expected.blue) << "entry " << expected.index;
    EXPECT_EQ(entry.peFlags, 0) << "entry " << expected.index;
}

TEST(PaletteRules, FourBitEntries) {
    // Bits 0, 1 and 2 give blue, green and red 128 each, and bit 3 adds 128 to all: 9 has blue
    // 256, held at 255.
    const PaletteCase cases[] = {
        {0, 0, 0, 0},       {1, 0, 0, 128},     {2, 0, 128, 0},      {3, 0, 128, 128},
        {4, 128, 0, 0},     {5, 128, 0, 128},   {6, 128, 128, 0},    {7, 128, 128, 128},
        {8, 128, 128, 128}, {9, 128, 128, 255}, {12, 255, 128, 128}, {15, 255, 255, 255},
    };
    for (const PaletteCase& c : cases) ExpectEntry(PaletteEntry4Bit(c.index), c);
}

TEST(PaletteRules, EightBitEntries) {
    // Two bits per channel in steps of 64, the top two added to all: 0x70 has red 192 + 64 = 256,
    // held at 255.
    const PaletteCase cases[] = {
        {0, 0, 0, 0},       {3, 0, 0, 192},    {63, 192, 192, 192}, {64, 64, 64, 64},      {192, 192, 192, 192},
        {0x15, 64, 64, 64}, {0x30, 192, 0, 0}, {0x70, 255, 64, 64}, {0xC3, 192, 192, 255}, {255, 255, 255, 255},
    };
    for (const PaletteCase& c : cases) ExpectEntry(PaletteEntry8Bit(c.index), c);
}

}  // namespace
