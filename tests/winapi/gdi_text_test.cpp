// TextOutA and GetTextExtentPoint32A in the default font, read back from a
// memory bitmap.
#include "gdi_canvas.h"
#include "test_platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Draws short strings with TextOutA on grey canvases, then reads the pixels back. Grey is neither
// the default text colour nor the default background, so three outcomes can be told apart: letter,
// painted cell and untouched canvas. The extent reported by GetTextExtentPoint32A marks where the
// painted cells should end. Exact glyph shapes and hard edges are checked only where Checked
// allows it, and Called keeps some null-pointer calls from being made everywhere.
constexpr COLORREF kGray = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// White, the cell background, prints as a dot and untouched grey as a space, so a picture also
// shows how far the text cells reach. A blended edge pixel would appear as '?'.
char Legend(COLORREF c) {
    switch (c) {
        case kBlack:
            return '#';
        case kWhite:
            return '.';
        case kGray:
            return ' ';
        default:
            return '?';
    }
}

SIZE Extent(HDC dc, const char* text) {
    // Starts at -1 so that a call which writes nothing can't pass for the valid zero width of an
    // empty string. A failed call is recorded but doesn't stop the test.
    SIZE size{-1, -1};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size));
    return size;
}

TEST(GdiTextOut, BlackOnWhiteCellsSixteenPixelsHighAtTheOrigin) {
    gdi_test::Canvas canvas(120, 20, kGray);
    const char* text = "Stage Clear";
    ASSERT_TRUE(TextOutA(canvas.Dc(), 0, 0, text, static_cast<int>(std::strlen(text))));
    const SIZE extent = Extent(canvas.Dc(), text);
    EXPECT_EQ(extent.cy, 16);
    // The bounds make the pixel loop meaningful: the text must have a real width, yet end inside
    // the canvas so that untouched columns remain beside it.
    ASSERT_GT(extent.cx, 40);
    ASSERT_LT(extent.cx, canvas.Width());
    int ink = 0, paper = 0, blended = 0;
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const COLORREF c = canvas.At(x, y);
            // Pixels inside the text's extent are sorted into letter, background or something
            // between; outside it a single changed pixel ends the test.
            if (x < extent.cx && y < extent.cy) {
                (c == kBlack ? ink : c == kWhite ? paper : blended)++;
            } else {
                ASSERT_EQ(c, kGray) << "outside the cells: at " << x << "," << y;
            }
        }
    }
    // Ours draws its letters unsmoothed; Wine smooths their edges.
    if (test_platform::Checked(test_platform::Holds::OnOurLayer)) {
        EXPECT_EQ(blended, 0) << "no anti-aliasing";
    }
    EXPECT_GT(ink, 100);
    EXPECT_GT(paper, ink);
    EXPECT_EQ(canvas.At(0, 0), kWhite);
}

// The same pixels on every machine with the same font package (our font:
// another implementation draws its own).
TEST(GdiTextOut, DrawsTheseGlyphs) {
    // Drawing at column 1 on a 21 by 17 canvas leaves a grey column on each side and a grey row
    // below. The cells are thus pinned to 19 by 16 pixels, and any spill would show.
    gdi_test::Canvas canvas(21, 17, kGray);
    ASSERT_TRUE(TextOutA(canvas.Dc(), 1, 0, "Hi!", 3));
    if (!test_platform::Checked(test_platform::Holds::OnOurLayer)) return;
    EXPECT_EQ(canvas.Picture(Legend),
              " ................... \n"
              " ................... \n"
              " ................... \n"
              " ...........##...... \n"
              " .##....##..##...##. \n"
              " .##....##.......##. \n"
              " .##....##..##...##. \n"
              " .##....##..##...##. \n"
              " .########..##...##. \n"
              " .##....##..##...##. \n"
              " .##....##..##...... \n"
              " .##....##..##...##. \n"
              " .##....##..##...##. \n"
              " ................... \n"
              " ................... \n"
              " ................... \n"
              "                     \n");
}

TEST(GdiTextOut, UsesTheDcColoursAndBackgroundMode) {
    // The plain canvas is the reference: the same string at the same place must ink the same
    // pixels on all three, whatever the colours or mode.
    gdi_test::Canvas plain(40, 16, kGray), coloured(40, 16, kGray), transparent(40, 16, kGray);
    SetTextColor(coloured.Dc(), RGB(255, 0, 0));
    SetBkColor(coloured.Dc(), RGB(0, 0, 255));
    SetBkMode(transparent.Dc(), TRANSPARENT);
    for (gdi_test::Canvas* canvas : {&plain, &coloured, &transparent}) {
        ASSERT_TRUE(TextOutA(canvas->Dc(), 0, 0, "Ok", 2));
    }
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 40; ++x) {
            const COLORREF c = plain.At(x, y);
            if (c != kBlack && c != kWhite && c != kGray) continue;  // a smoothed edge (not ours)
            const bool inked = c == kBlack;
            // Letter pixels turn red and cell background turns blue, while pixels outside the
            // cells stay grey. In transparent mode the cell background stays grey too.
            EXPECT_EQ(coloured.At(x, y), inked ? RGB(255, 0, 0) : c == kWhite ? RGB(0, 0, 255) : kGray);
            EXPECT_EQ(transparent.At(x, y), inked ? kBlack : kGray);
        }
    }
}

TEST(GdiTextOut, LooksTheSameWhereverItIsDrawn) {
    gdi_test::Canvas atOrigin(40, 24, kGray), moved(40, 24, kGray), cut(40, 24, kGray);
    TextOutA(atOrigin.Dc(), 0, 0, "Ag", 2);
    TextOutA(moved.Dc(), 7, 5, "Ag", 2);
    TextOutA(cut.Dc(), -3, -4, "Ag", 2);
    // The 30 by 16 area keeps the shifted reads inside the 40 by 24 canvas: at most column 29 + 7
    // = 36 and row 15 + 5 = 20. On the cut canvas, reference pixel (3, 4) lands on (0, 0), and
    // anything left of or above it is clipped away.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 30; ++x) {
            EXPECT_EQ(moved.At(x + 7, y + 5), atOrigin.At(x, y));
            if (x >= 3 && y >= 4) {
                EXPECT_EQ(cut.At(x - 3, y - 4), atOrigin.At(x, y));
            }
        }
    }
}

TEST(GdiTextExtent, MatchesWhatTextOutCovers) {
    gdi_test::Canvas canvas(200, 16, kGray);
    // Widths simply add up, so no kerning or extra spacing is applied between these letters.
    EXPECT_EQ(Extent(canvas.Dc(), "AB").cx, Extent(canvas.Dc(), "A").cx + Extent(canvas.Dc(), "B").cx);
    EXPECT_EQ(Extent(canvas.Dc(), "").cx, 0);
    const SIZE extent = Extent(canvas.Dc(), "Game Over");
    TextOutA(canvas.Dc(), 0, 0, "Game Over", 9);
    // Column extent.cx - 1 is the last one painted, down to the bottom row 15, and extent.cx is
    // the first left alone.
    EXPECT_NE(canvas.At(extent.cx - 1, 15), kGray);
    EXPECT_EQ(canvas.At(extent.cx, 0), kGray);
}

TEST(GdiTextOut, LengthsAndNullText) {
    using test_platform::Holds;
    gdi_test::Canvas canvas(20, 16, kGray);
    SIZE size{};
    const HDC dc = canvas.Dc();
    const struct {
        const char* what;
        // Each call is stored instead of made while the table is built, so that the loop can skip
        // a row before its call happens.
        std::function<BOOL()> call;
        BOOL expected;
        Holds holds;
    } cases[] = {
        {"no letters", [&] { return TextOutA(dc, 0, 0, "abc", 0); }, TRUE, Holds::Everywhere},
        {"no letters, no text", [&] { return TextOutA(dc, 0, 0, nullptr, 0); }, TRUE, Holds::Everywhere},
        {"negative length", [&] { return TextOutA(dc, 0, 0, "abc", -1); }, FALSE, Holds::Everywhere},
        {"letters without text", [&] { return TextOutA(dc, 0, 0, nullptr, 3); }, FALSE, Holds::OnlyCalledOnOurLayer},
        {"extent, negative length", [&] { return GetTextExtentPoint32A(dc, "abc", -1, &size); }, FALSE,
         Holds::Everywhere},
        {"extent, letters without text", [&] { return GetTextExtentPoint32A(dc, nullptr, 3, &size); }, FALSE,
         Holds::OnlyCalledOnOurLayer},
        {"extent, nowhere to put it", [&] { return GetTextExtentPoint32A(dc, "abc", 3, nullptr); }, FALSE,
         Holds::OnlyCalledOnOurLayer},
    };
    for (const auto& c : cases) {
        if (!test_platform::Called(c.holds)) continue;
        const BOOL result = c.call();
        if (test_platform::Checked(c.holds)) {
            EXPECT_EQ(result, c.expected) << c.what;
        }
    }
    // None of the rows may draw: the ones with valid text have a length of zero or less, or only
    // measure.
    EXPECT_EQ(canvas.At(0, 0), kGray);
}

}  // namespace
