// Where the Wayland window puts the game's picture, in the output's own
// pixels, and which virtual keys its keyboard's symbols are.
#include "host/wayland/opaque_copy.h"
#include "host/wayland/picture_layout.h"
#include "host/wayland/row_ranges.h"
#include "host/wayland/wayland_display.h"
#include "host/wayland/xkb_keys.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <vector>

namespace {

using namespace plat::host::wayland;

// The buffer covers the logical size at the scale, and a length the game
// chooses for itself is one a compositor shows pixel for pixel wherever the
// scale allows it.
TEST(WaylandLayout, LogicalLengthsCoverThePicturePixelForPixel) {
    const struct {
        int pixels, scale120, logical, buffer;
    } cases[] = {
        {640, 120, 640, 640},   {1280, 240, 640, 1280},
        {1920, 360, 640, 1920}, {1280, 180, 854, 1281},  // 853.3 units; 854 is whole at 1.5
        {960, 180, 640, 960},   {640, 150, 512, 640},    // 1.25
        {641, 150, 516, 645},                            // the next whole one at 1.25, four units on
        {640, 144, 535, 642},                            // 1.2: one unit on
        {640, 121, 635, 640},                            // none whole within a few units: the smallest that covers
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixels) + " at " + std::to_string(c.scale120));
        EXPECT_EQ(LogicalLengthFor(c.pixels, c.scale120), c.logical);
        EXPECT_EQ(BufferLength(c.logical, c.scale120), c.buffer);
        EXPECT_GE(BufferLength(c.logical, c.scale120), c.pixels);
    }
}

TEST(WaylandLayout, ThePictureTakesTheLargestWholeBlockCentredOnBlack) {
    const struct {
        int logicalWidth, logicalHeight, scale120;
        PictureLayout expected;
    } cases[] = {
        {640, 480, 120, {640, 480, 640, 480, 1, 0, 0}},
        {640, 480, 240, {640, 480, 1280, 960, 2, 0, 0}},
        {1280, 720, 240, {1280, 720, 2560, 1440, 3, 320, 0}},   // full screen at 2: 3 of its pixels
        {1280, 720, 180, {1280, 720, 1920, 1080, 2, 320, 60}},  // full screen at 1.5
        {854, 640, 180, {854, 640, 1281, 960, 2, 0, 0}},
        {320, 240, 120, {320, 240, 320, 240, 1, 0, 0}},  // smaller than the picture: cut, from the corner
        {1920, 1080, 120, {1920, 1080, 1920, 1080, 2, 320, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.logicalWidth) + "x" + std::to_string(c.logicalHeight) + " at " +
                     std::to_string(c.scale120));
        const PictureLayout got = LayOutPicture(640, 480, c.logicalWidth, c.logicalHeight, c.scale120);
        EXPECT_EQ(got.bufferWidth, c.expected.bufferWidth);
        EXPECT_EQ(got.bufferHeight, c.expected.bufferHeight);
        EXPECT_EQ(got.block, c.expected.block);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
    }
}

TEST(WaylandLayout, AWindowScaleIsTheNearestWholeNumberOfOutputPixels) {
    EXPECT_EQ(BlockForWindowScale(1, 120), 1);
    EXPECT_EQ(BlockForWindowScale(1, 150), 1);
    EXPECT_EQ(BlockForWindowScale(1, 180), 2);
    EXPECT_EQ(BlockForWindowScale(1, 240), 2);
    EXPECT_EQ(BlockForWindowScale(2, 180), 3);
    // Left to the game: the largest at which the window fits the output's pixels.
    EXPECT_EQ(LargestBlockThatFits(640, 480, 1280, 720), 1);
    EXPECT_EQ(LargestBlockThatFits(640, 480, 2560, 1440), 3);
    EXPECT_EQ(LargestBlockThatFits(640, 480, 320, 240), 1);
    EXPECT_EQ(LargestBlockThatFits(640, 480, 100000, 100000), 16);
}

// An output's scale as the compositor describes it: the mode against the
// logical size, which a fractional scale needs; or the whole scale, where
// there is no logical size or it is the mode itself (mutter lays its outputs
// out in their own pixels and enlarges each surface by the whole scale).
TEST(WaylandLayout, AnOutputsScaleIsTheOneItsSurfacesAreShownAt) {
    const struct {
        const char* compositor;
        int width, height, scale, logicalWidth, logicalHeight, scale120;
    } cases[] = {
        {"no xdg-output", 2560, 1440, 2, 0, 0, 240},
        {"logical, scale 1", 1280, 720, 1, 1280, 720, 120},
        {"logical, scale 2", 2560, 1440, 2, 1280, 720, 240},
        {"logical, 1.5 rounded up", 1920, 1080, 2, 1280, 720, 180},
        {"in pixels, scale 2", 2560, 1440, 2, 2560, 1440, 240},
        {"in pixels, scale 3", 2560, 1440, 3, 2560, 1440, 360},
    };
    for (const auto& c : cases) {
        Output output;
        output.width = c.width;
        output.height = c.height;
        output.scale = c.scale;
        output.logicalWidth = c.logicalWidth;
        output.logicalHeight = c.logicalHeight;
        EXPECT_EQ(output.Scale120(), c.scale120) << c.compositor;
    }
}

// What a buffer lacks grows by each frame shown in another: of each row the
// columns from the first to the last changed, never less.
TEST(WaylandLayout, RowRangesGatherEachRowsChangedColumns) {
    RowRanges ranges(4, 640, false);
    EXPECT_FALSE(ranges.Any());
    ranges.Add(1, 100, 200);
    ranges.Add(1, 50, 60);    // before: the range reaches back to it
    ranges.Add(1, 150, 300);  // overlapping: the range reaches on
    ranges.Add(2, 10, 10);    // empty: nothing
    ranges.Add(7, 0, 10);     // off the picture: nothing
    EXPECT_TRUE(ranges.Any());
    EXPECT_EQ(ranges[1].left, 50);
    EXPECT_EQ(ranges[1].right, 300);
    EXPECT_TRUE(ranges[0].Empty());
    EXPECT_TRUE(ranges[2].Empty());
    RowRanges lacks(4, 640, false);
    lacks.Add(1, 400, 500);
    lacks.Add(ranges);
    EXPECT_EQ(lacks[1].left, 50);
    EXPECT_EQ(lacks[1].right, 500);
    lacks.Clear();
    EXPECT_FALSE(lacks.Any());
    EXPECT_TRUE(lacks[1].Empty());
    const RowRanges whole(3, 640, true);
    EXPECT_TRUE(whole.Any());
    EXPECT_EQ(whole[2].right, 640);
}

TEST(WaylandKeys, SymbolsBecomeTheGamesVirtualKeys) {
    const struct {
        uint32_t keysym;
        int virtualKey;
    } cases[] = {
        {XKB_KEY_a, 'A'},
        {XKB_KEY_Z, 'Z'},
        {XKB_KEY_0, '0'},
        {XKB_KEY_9, '9'},
        {XKB_KEY_F1, 0x70},
        {XKB_KEY_F12, 0x7B},
        {XKB_KEY_Left, VK_LEFT},
        {XKB_KEY_Down, VK_DOWN},
        {XKB_KEY_Return, VK_RETURN},
        {XKB_KEY_KP_Enter, VK_RETURN},
        {XKB_KEY_Escape, VK_ESCAPE},
        {XKB_KEY_space, VK_SPACE},
        {XKB_KEY_ISO_Left_Tab, VK_TAB},
        {XKB_KEY_Shift_R, VK_SHIFT},
        {XKB_KEY_Control_L, VK_CONTROL},
        {XKB_KEY_Alt_R, VK_MENU},
        {XKB_KEY_exclam, 0},
        {XKB_KEY_F13, 0},
        {XKB_KEY_NoSymbol, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromKeysym(c.keysym), c.virtualKey) << std::hex << c.keysym;
}

// Every pixel of the run and none beside it, whatever the run's length and
// however its ends fall against the vector loop's eight.
TEST(WaylandLayout, OpaqueCopyMakesEveryPixelOfTheRunOpaqueAndNoneBeside) {
    std::vector<uint32_t> from(64);
    for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<uint32_t>(i * 0x010203u) | (i % 2 ? 0x7F000000u : 0);
    for (int start : {0, 1, 3}) {
        for (int count : {0, 1, 7, 8, 9, 16, 31, 40}) {
            SCOPED_TRACE(std::to_string(count) + " from " + std::to_string(start));
            std::vector<uint32_t> out(from.size() + 2, 0x12345678u);
            CopyOpaque(from.data() + start, out.data() + 1, count);
            EXPECT_EQ(out[0], 0x12345678u);
            for (int i = 0; i < count; ++i) ASSERT_EQ(out[1 + i], from[start + i] | 0xFF000000u) << i;
            EXPECT_EQ(out[1 + count], 0x12345678u);
        }
    }
}

}  // namespace
