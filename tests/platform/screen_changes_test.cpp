// What the virtual screen gives its presenters: the pixels that differ from
// the last presented picture, row by row, whatever the drawing code marked.
#include "core/virtual_screen.h"

#include <corvanel/platform_test.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::RowSpan;
using plat::ScreenChanges;
using plat::VirtualScreen;

constexpr uint32_t kRed = 0xFF0000;

// Writes each row as "y:left-right " with a space after it, the right edge being exclusive: pixels
// 10 to 19 of row 2 read "2:10-20 ".
std::string Spans(const ScreenChanges& changes) {
    std::string text;
    for (const RowSpan& row : changes.Rows()) {
        text += std::to_string(row.y) + ":" + std::to_string(row.left) + "-" + std::to_string(row.right) + " ";
    }
    return text;
}

class ScreenChangesTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::testing::ResetPlatform();
        ASSERT_TRUE(plat::testing::SetScreenMode(64, 8, 32));
        // Taking the changes here also makes the black screen the last presented picture, against
        // which the tests then compare.
        ASSERT_EQ(screen().TakeChanges().Rows().size(), 8u) << "a new mode is presented whole";
    }
    static VirtualScreen& screen() { return VirtualScreen::Get(); }
    // Draws and marks separately, so a test can mark more than it changes and see that the mark
    // alone presents nothing.
    static void Fill(const RECT& rect, uint32_t pixel, const RECT& marked) {
        plat::FillPixels(screen().View(), rect, pixel);
        screen().MarkDirty(marked);
    }
};

// Each case draws on a presented black screen, marks a rectangle, and gets
// back only the pixels that differ.
TEST_F(ScreenChangesTest, SpansHoldOnlyThePixelsThatDiffer) {
    // Rectangles are left, top, right, bottom with exclusive ends: {10, 2, 20, 4} covers rows 2
    // and 3, hence two spans. Drawing black on black gives no span, though the whole screen is
    // marked.
    struct Case {
        const char* what;
        RECT filled;
        uint32_t pixel;
        RECT marked;
        const char* spans;
    } cases[] = {
        {"a block", {10, 2, 20, 4}, kRed, {10, 2, 20, 4}, "2:10-20 3:10-20 "},
        {"marked wider than drawn", {30, 5, 31, 6}, kRed, {0, 0, 64, 8}, "5:30-31 "},
        {"drawn again alike", {0, 0, 64, 8}, 0, {0, 0, 64, 8}, ""},
        {"the last pixel of a row", {63, 7, 64, 8}, kRed, {0, 7, 64, 8}, "7:63-64 "},
    };
    for (const Case& c : cases) {
        // Starts every case on a fresh black screen; otherwise the red of one case would be part
        // of the presented picture in the next.
        SetUp();
        Fill(c.filled, c.pixel, c.marked);
        EXPECT_EQ(Spans(screen().TakeChanges()), c.spans) << c.what;
        EXPECT_TRUE(screen().TakeChanges().Empty()) << c.what << ": presented once";
    }
}

TEST_F(ScreenChangesTest, ARowChangedAtBothEndsIsOneSpan) {
    // A row has one span from its first to its last differing pixel. Pixels 3 and 40 give 3-41,
    // and the unchanged ones between them go along.
    Fill(RECT{3, 1, 4, 2}, kRed, RECT{0, 1, 64, 2});
    Fill(RECT{40, 1, 41, 2}, kRed, RECT{0, 1, 64, 2});
    EXPECT_EQ(Spans(screen().TakeChanges()), "1:3-41 ");
    // Back to black: the same span differs from what was presented.
    Fill(RECT{0, 1, 64, 2}, 0, RECT{0, 1, 64, 2});
    EXPECT_EQ(Spans(screen().TakeChanges()), "1:3-41 ");
}

// The copy of what was presented holds only columns that once differed; it
// is compared where it holds them, and as black elsewhere.
TEST_F(ScreenChangesTest, ARowHeldInPartIsComparedAcrossItsEdges) {
    for (int time = 0; time < 2; ++time) {
        Fill(RECT{10, 1, 20, 2}, kRed, RECT{10, 1, 20, 2});
        EXPECT_EQ(Spans(screen().TakeChanges()), "1:10-20 ") << "held from the second mark on";
    }
    Fill(RECT{10, 1, 20, 2}, kRed, RECT{10, 1, 20, 2});
    EXPECT_TRUE(screen().TakeChanges().Empty());
    Fill(RECT{15, 1, 16, 2}, 0, RECT{15, 1, 16, 2});
    Fill(RECT{30, 1, 31, 2}, kRed, RECT{0, 1, 64, 2});
    EXPECT_EQ(Spans(screen().TakeChanges()), "1:15-31 ");
    Fill(RECT{5, 1, 6, 2}, kRed, RECT{0, 1, 64, 2});
    EXPECT_EQ(Spans(screen().TakeChanges()), "1:5-6 ") << "left of the columns held";
    Fill(RECT{0, 1, 64, 2}, 0, RECT{0, 1, 64, 2});
    EXPECT_EQ(Spans(screen().TakeChanges()), "1:5-31 ");
    Fill(RECT{0, 1, 64, 2}, 0, RECT{0, 1, 64, 2});
    EXPECT_TRUE(screen().TakeChanges().Empty());
}

// A write that says which span it changed (the copy of a frame onto the
// screen) is given as it says, joined with what marked rows differ in; the
// copy of the presented picture it did not update must not hide a later
// write that puts back what that copy still holds.
TEST_F(ScreenChangesTest, SpansReportedChangedAreGivenAndNotForgotten) {
    const auto changed = [](const RECT& rect, uint32_t pixel) {
        plat::FillPixels(screen().View(), rect, pixel);
        for (int y = rect.top; y < rect.bottom; ++y) screen().MarkChanged(y, rect.left, rect.right);
    };
    changed(RECT{10, 2, 20, 3}, kRed);
    Fill(RECT{30, 2, 31, 3}, kRed, RECT{0, 2, 64, 3});
    EXPECT_EQ(Spans(screen().TakeChanges()), "2:10-31 ");
    // Black again, through a marked write: black is what the presented copy
    // still holds at 10 to 20, though red is shown there.
    Fill(RECT{0, 2, 64, 3}, 0, RECT{0, 2, 64, 3});
    EXPECT_EQ(Spans(screen().TakeChanges()), "2:10-31 ");
    Fill(RECT{0, 2, 64, 3}, 0, RECT{0, 2, 64, 3});
    EXPECT_TRUE(screen().TakeChanges().Empty()) << "the copy is up to date again";
    changed(RECT{0, 9, 64, 12}, kRed);
    EXPECT_EQ(Spans(screen().TakeChanges()), "") << "rows off the screen are dropped";
}

// A row marked once after a frame's copy (a window's background erased
// before its frames) is compared, but nothing is kept of it: a second mark
// alike is given again, and kept.
TEST_F(ScreenChangesTest, ARowMarkedOnceBetweenFramesIsNotKept) {
    const auto frame = [](const RECT& rect, uint32_t pixel) {
        plat::FillPixels(screen().View(), rect, pixel);
        for (int y = rect.top; y < rect.bottom; ++y) screen().MarkChanged(y, rect.left, rect.right);
    };
    constexpr uint32_t kWhite = 0xFFFFFF;
    for (int round = 0; round < 2; ++round) {
        frame(RECT{0, 3, 64, 5}, kRed);
        EXPECT_EQ(Spans(screen().TakeChanges()), "3:0-64 4:0-64 ");
        Fill(RECT{0, 3, 32, 5}, kWhite, RECT{0, 3, 64, 5});
        EXPECT_EQ(Spans(screen().TakeChanges()), "3:0-64 4:0-64 ") << "where the frame was, and what differs";
    }
    Fill(RECT{0, 3, 32, 5}, kWhite, RECT{0, 3, 64, 5});
    EXPECT_EQ(Spans(screen().TakeChanges()), "3:0-64 4:0-64 ") << "marked again alike, with nothing kept";
    Fill(RECT{0, 3, 32, 5}, kWhite, RECT{0, 3, 64, 5});
    EXPECT_TRUE(screen().TakeChanges().Empty()) << "kept from the second mark on";
}

TEST_F(ScreenChangesTest, AWindowShownAnewIsPresentedWhole) {
    // The rectangle reaches down to 20 but the screen has 8 rows, so only rows 6 and 7 remain. In
    // row 6 the forgotten pixels 8-16 and the drawn pixel 20 join into 8-21.
    screen().ForgetPresented(RECT{8, 6, 16, 20});
    Fill(RECT{20, 6, 21, 7}, kRed, RECT{20, 6, 21, 7});
    EXPECT_EQ(Spans(screen().TakeChanges()), "6:8-21 7:8-16 ") << "cut to the screen, with what was drawn";
}

// A new window's first frame is given whole without looking at what was
// presented before, and no copy of it is kept: the next frame marked there
// is given whole too, and the frames after that are compared with it.
TEST_F(ScreenChangesTest, FramesAfterAWindowsFirstAreComparedWithIt) {
    const char* const whole = "2:8-40 3:8-40 4:8-40 5:8-40 ";
    screen().ForgetPresented(RECT{8, 2, 40, 6});
    Fill(RECT{8, 2, 40, 6}, kRed, RECT{8, 2, 40, 6});
    EXPECT_EQ(Spans(screen().TakeChanges()), whole);
    Fill(RECT{8, 2, 40, 6}, kRed, RECT{8, 2, 40, 6});
    EXPECT_EQ(Spans(screen().TakeChanges()), whole) << "drawn again alike, with no copy to compare with";
    Fill(RECT{8, 2, 40, 6}, kRed, RECT{8, 2, 40, 6});
    EXPECT_TRUE(screen().TakeChanges().Empty()) << "drawn alike a third time";
    Fill(RECT{20, 4, 21, 5}, 0, RECT{8, 2, 40, 6});
    EXPECT_EQ(Spans(screen().TakeChanges()), "4:20-21 ");
    // Shown anew: the copy made is dropped, and a frame that puts back what
    // it holds is still given.
    screen().ForgetPresented(RECT{8, 2, 40, 6});
    Fill(RECT{8, 2, 40, 6}, 0, RECT{8, 2, 40, 6});
    EXPECT_EQ(Spans(screen().TakeChanges()), whole);
    Fill(RECT{8, 2, 40, 6}, kRed, RECT{8, 2, 40, 6});
    EXPECT_EQ(Spans(screen().TakeChanges()), whole);
}

TEST_F(ScreenChangesTest, ANewPaletteChangesEveryPixel) {
    ASSERT_TRUE(plat::testing::SetScreenMode(16, 4, 8));
    screen().TakeChanges();
    // No pixel is written or marked in this test. New colours alone make the picture differ, so
    // all four rows must be presented.
    PALETTEENTRY entries[256] = {};
    entries[0] = PALETTEENTRY{0, 0, 80, 0};
    screen().Colors().Assign(256, entries);
    EXPECT_EQ(Spans(screen().TakeChanges()), "0:0-16 1:0-16 2:0-16 3:0-16 ");
    EXPECT_TRUE(screen().TakeChanges().Empty());
}

TEST(ScreenChanges, AWindowsPartIsCutAndInItsOwnCoordinates) {
    ScreenChanges changes;
    changes.Add(1, 0, 50);
    changes.Add(4, 5, 12);
    changes.Add(9, 30, 40);
    // Row 1 lies above the rectangle and is dropped. Row 4 is cut from 5-12 to 10-12 and moved by
    // -10, -2 to row 2, 0-2; row 9 is cut from 30-40 to 30-35 and becomes row 7, 20-25.
    const ScreenChanges part = changes.Within(RECT{10, 2, 35, 10}, -10, -2);
    EXPECT_EQ(Spans(part), "2:0-2 7:20-25 ");
    EXPECT_EQ(part.Bounds().top, 2);
    // The bottom is exclusive too: the last row is 7, so it is 8.
    EXPECT_EQ(part.Bounds().bottom, 8);
    // No span reaches column 60, so nothing is left although the rows overlap.
    EXPECT_TRUE(changes.Within(RECT{60, 0, 70, 10}).Empty());
}

}  // namespace
