// Rectangle, FillRect, pixels and BitBlt through the Windows API, read back
// pixel by pixel from memory bitmaps.
#include "gdi_canvas.h"
#include "test_platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Draws into small memory bitmaps and compares what comes back with expected pixels, either as a
// text picture made through Legend or one pixel at a time. Rectangle and BitBlt are driven by
// tables: each row becomes a named test that builds fresh canvases, makes one call and checks the
// whole destination. The remaining tests cover wide pens, FillRect, single pixels, overlapping
// copies and raster operations. Where implementations differ, the call usually still runs and
// Checked decides whether its outcome is compared, while Called guards a call that is not made
// everywhere.
constexpr COLORREF kBackground = RGB(1, 2, 3);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Handed to Canvas::Picture as its colour-to-character mapping. Any unlisted colour becomes '?',
// so an unexpected shade shows up as a mismatch in the picture. The background RGB(1, 2, 3) is
// nearly black but distinct from it, which keeps untouched pixels apart from pixels drawn black.
char Legend(COLORREF c) {
    switch (c) {
        case kBackground:
            return '.';
        case RGB(0, 0, 0):
            return '#';
        case RGB(255, 255, 255):
            return 'o';
        case kRed:
            return 'r';
        default:
            return '?';
    }
}

struct RectangleCase {
    const char* name;
    // Runs on the fresh DC before the optional red pen is selected, so redPen overrides a pen
    // chosen here. A null entry leaves the DC's defaults in place.
    std::function<void(HDC)> setUp;
    RECT rect;
    const char* picture;
    bool redPen = false;  // draw with a pen of our own
    test_platform::Holds holds = test_platform::Holds::Everywhere;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it, a failure would show the struct's raw bytes.
void PrintTo(const RectangleCase& c, std::ostream* out) { *out << c.name; }

class GdiRectangleTest : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(GdiRectangleTest, DrawsExactlyThesePixels) {
    const RectangleCase& c = GetParam();
    gdi_test::Canvas canvas(8, 6, kBackground);
    if (c.setUp) c.setUp(canvas.Dc());
    // A pen of width 0 draws one pixel wide, so the red outline covers the same pixels as the
    // default black one.
    HPEN pen = c.redPen ? CreatePen(PS_SOLID, 0, kRed) : nullptr;
    HGDIOBJ oldPen = pen ? SelectObject(canvas.Dc(), pen) : nullptr;
    EXPECT_TRUE(Rectangle(canvas.Dc(), c.rect.left, c.rect.top, c.rect.right, c.rect.bottom));
    if (test_platform::Checked(c.holds)) {
        EXPECT_EQ(canvas.Picture(Legend), c.picture);
    }
    // The old pen goes back first because a pen should not be deleted while a DC holds it. The
    // canvas outlives this block, so its DC is still valid here.
    if (pen) {
        SelectObject(canvas.Dc(), oldPen);
        DeleteObject(pen);
    }
}

// The right and bottom edges are exclusive: {1, 1, 6, 5} puts the outline on columns 1 and 5 and
// rows 1 and 4, with the fill on columns 2 to 4 and rows 2 to 3. With the null pen the fill takes
// columns 1 to 4 and rows 1 to 3. Clipping removes pixels without moving the outline: {-2, -2, 3,
// 3} shows only the right border at column 2 and the bottom border at row 2.
const RectangleCase kRectangles[] = {
    {"FreshDcRightAndBottomExclusive",
     nullptr,
     {1, 1, 6, 5},
     "........\n"
     ".#####..\n"
     ".#ooo#..\n"
     ".#ooo#..\n"
     ".#####..\n"
     "........\n"},
    {"SwappedCornersAreTheSame",
     nullptr,
     {6, 5, 1, 1},
     "........\n"
     ".#####..\n"
     ".#ooo#..\n"
     ".#ooo#..\n"
     ".#####..\n"
     "........\n"},
    {"NullPenFillsOnePixelLess",
     [](HDC dc) { SelectObject(dc, GetStockObject(NULL_PEN)); },
     {1, 1, 6, 5},
     "........\n"
     ".oooo...\n"
     ".oooo...\n"
     ".oooo...\n"
     "........\n"
     "........\n"},
    {"NullBrushOutlinesOnly",
     [](HDC dc) { SelectObject(dc, GetStockObject(NULL_BRUSH)); },
     {1, 1, 6, 5},
     "........\n"
     ".#####..\n"
     ".#...#..\n"
     ".#...#..\n"
     ".#####..\n"
     "........\n"},
    {"CreatedPenAndStockBrush",
     [](HDC dc) { SelectObject(dc, GetStockObject(BLACK_BRUSH)); },
     {0, 0, 4, 4},
     "rrrr....\n"
     "r##r....\n"
     "r##r....\n"
     "rrrr....\n"
     "........\n"
     "........\n",
     true},
    {"ClippedAtTheTopLeft",
     nullptr,
     {-2, -2, 3, 3},
     "oo#.....\n"
     "oo#.....\n"
     "###.....\n"
     "........\n"
     "........\n"
     "........\n"},
    {"ClippedAtTheBottomRight",
     nullptr,
     {6, 4, 100, 100},
     "........\n"
     "........\n"
     "........\n"
     "........\n"
     "......##\n"
     "......#o\n"},
    // Wine draws nothing.
    {"OnePixel",
     nullptr,
     {3, 2, 4, 3},
     "........\n"
     "........\n"
     "...#....\n"
     "........\n"
     "........\n"
     "........\n",
     false,
     test_platform::Holds::OnOurLayer},
    {"EmptyDrawsNothing",
     nullptr,
     {3, 2, 3, 5},
     "........\n"
     "........\n"
     "........\n"
     "........\n"
     "........\n"
     "........\n"},
    {"FarOutsideDrawsNothing",
     nullptr,
     {INT32_MIN, INT32_MIN, -5, INT32_MAX},
     "........\n"
     "........\n"
     "........\n"
     "........\n"
     "........\n"
     "........\n"},
};

// The row's name becomes part of the test's name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, GdiRectangleTest, ::testing::ValuesIn(kRectangles),
                         [](const ::testing::TestParamInfo<RectangleCase>& param) { return param.param.name; });

// Row 5 is sampled because the horizontal sides cover rows 2 to 4 and 7 to 9. Only the vertical
// sides reach it, on columns 2 to 4 and 7 to 9.
TEST(GdiRectangle, WidePenStaysNearTheOutline) {
    gdi_test::Canvas canvas(12, 12, kBackground);
    HPEN wide = CreatePen(PS_SOLID, 3, kRed);
    HGDIOBJ old = SelectObject(canvas.Dc(), wide);
    EXPECT_TRUE(Rectangle(canvas.Dc(), 3, 3, 9, 9));
    // Three pixels wide, centred on the one-pixel outline (columns 3 and 8).
    EXPECT_EQ(canvas.At(2, 5), kRed);
    EXPECT_EQ(canvas.At(4, 5), kRed);
    EXPECT_EQ(canvas.At(1, 5), kBackground);
    EXPECT_EQ(canvas.At(9, 5), kRed);
    EXPECT_EQ(canvas.At(10, 5), kBackground);
    // Between the two sides lies the interior, filled by the white brush a fresh DC holds.
    EXPECT_EQ(canvas.At(5, 5), RGB(255, 255, 255));
    SelectObject(canvas.Dc(), old);
    DeleteObject(wide);
}

TEST(GdiFillRect, FillsLeftTopInclusiveRightBottomExclusive) {
    gdi_test::Canvas canvas(6, 4, kBackground);
    RECT rect{1, 1, 4, 3};
    HBRUSH red = CreateSolidBrush(kRed);
    EXPECT_NE(FillRect(canvas.Dc(), &rect, red), 0);
    EXPECT_EQ(canvas.Picture(Legend),
              "......\n"
              ".rrr..\n"
              ".rrr..\n"
              "......\n");
    // Filling with the null brush succeeds but paints nothing, so the red from the previous call
    // must survive.
    EXPECT_NE(FillRect(canvas.Dc(), &rect, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))), 0);
    EXPECT_EQ(canvas.At(2, 2), kRed);
    // No rectangle: the API leaves it undefined; ours refuses.
    if (test_platform::Called(test_platform::Holds::OnlyCalledOnOurLayer)) {
        EXPECT_EQ(FillRect(canvas.Dc(), nullptr, red), 0);
    }
    DeleteObject(red);
}

TEST(GdiPixels, SetPixelReturnsTheColourAndBothRefuseOutside) {
    gdi_test::Canvas canvas(4, 4, kBackground);
    EXPECT_EQ(SetPixel(canvas.Dc(), 3, 3, RGB(7, 8, 9)), RGB(7, 8, 9));
    EXPECT_EQ(GetPixel(canvas.Dc(), 3, 3), RGB(7, 8, 9));
    // The first four points lie one step beyond each side of the 4 by 4 bitmap; the last tests a
    // coordinate at the limit of its type.
    for (POINT p : {POINT{-1, 0}, POINT{0, -1}, POINT{4, 0}, POINT{0, 4}, POINT{INT32_MAX, INT32_MAX}}) {
        // Wine answers the colour for a pixel it did not set.
        const COLORREF set = SetPixel(canvas.Dc(), p.x, p.y, kRed);
        if (test_platform::Checked(test_platform::Holds::OnOurLayer)) {
            EXPECT_EQ(set, CLR_INVALID);
        }
        EXPECT_EQ(GetPixel(canvas.Dc(), p.x, p.y), CLR_INVALID);
    }
}

// A source whose every pixel is distinct: red = x, green = y.
void Gradient(gdi_test::Canvas& canvas) {
    // Both coordinates are offset by 10, so pixel (2, 1) becomes RGB(12, 11, 200). The constant
    // blue of 200 differs from the background's 3, so a copied pixel can't be mistaken for an
    // untouched one.
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) SetPixel(canvas.Dc(), x, y, RGB(x + 10, y + 10, 200));
    }
}

struct BlitCase {
    const char* name;
    // The destination corner and the size come first, then the source corner, in the order BitBlt
    // takes them.
    int x, y, width, height, srcX, srcY;
    test_platform::Holds holds = test_platform::Holds::Everywhere;
};

void PrintTo(const BlitCase& c, std::ostream* out) { *out << c.name; }

class GdiBitBltTest : public ::testing::TestWithParam<BlitCase> {};

// Whatever the clipping, each destination pixel either holds the source pixel
// it maps to, or is untouched when that source pixel or the destination lies
// outside its bitmap.
TEST_P(GdiBitBltTest, CopiesWhatBothBitmapsHold) {
    const BlitCase& c = GetParam();
    gdi_test::Canvas src(6, 5);
    Gradient(src);
    gdi_test::Canvas dst(8, 7, kBackground);
    // Success is expected on every implementation, even for rows that copy nothing; only the pixel
    // comparison depends on holds.
    EXPECT_TRUE(BitBlt(dst.Dc(), c.x, c.y, c.width, c.height, src.Dc(), c.srcX, c.srcY, SRCCOPY));
    if (!test_platform::Checked(c.holds)) return;
    for (int y = 0; y < dst.Height(); ++y) {
        for (int x = 0; x < dst.Width(); ++x) {
            // Maps a destination pixel back to the source pixel it should show. For
            // PartToAnOffset, destination (4, 3) gives 4 - 3 + 1 = 2 and 3 - 2 + 1 = 2, so it must
            // hold RGB(12, 12, 200).
            const int sx = x - c.x + c.srcX, sy = y - c.y + c.srcY;
            const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height && sx >= 0 && sy >= 0 &&
                                sx < src.Width() && sy < src.Height();
            EXPECT_EQ(dst.At(x, y), inside ? RGB(sx + 10, sy + 10, 200) : kBackground) << "at " << x << "," << y;
        }
    }
}

// The source is 6 by 5 and the destination 8 by 7. PastTheSourceEdge starts reading at (3, 2), so
// just 3 columns and 3 rows have a source. In BeforeTheSourceEdge the first source pixel lands on
// (4, 3), and the requested area left of and above it stays background.
const BlitCase kBlits[] = {
    {"Whole", 0, 0, 6, 5, 0, 0},
    {"PartToAnOffset", 3, 2, 2, 3, 1, 1},
    {"PastTheDestinationEdge", 5, 4, 6, 5, 0, 0},
    {"BeforeTheDestinationEdge", -2, -3, 6, 5, 0, 0},
    {"PastTheSourceEdge", 0, 0, 8, 7, 3, 2},
    {"BeforeTheSourceEdge", 2, 2, 6, 5, -2, -1},
    {"EntirelyOutsideTheSource", 0, 0, 3, 3, 50, 50},
    {"ZeroWidth", 0, 0, 0, 5, 0, 0},
    {"NegativeHeight", 0, 0, 4, -5, 0, 0, test_platform::Holds::OnOurLayer},  // Wine mirrors
    {"ExtremeCoordinates", INT32_MAX - 1, INT32_MIN, 5, 5, INT32_MIN, INT32_MAX - 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, GdiBitBltTest, ::testing::ValuesIn(kBlits),
                         [](const ::testing::TestParamInfo<BlitCase>& param) { return param.param.name; });

// Pixel (1, 1) receives (0, 0) and is itself the source of (2, 2). A plain copy from the top left
// would read it after overwriting it and smear (0, 0) down the diagonal.
TEST(GdiBitBlt, OverlappingCopyWithinOneBitmapReadsBeforeWriting) {
    gdi_test::Canvas canvas(6, 5);
    Gradient(canvas);
    EXPECT_TRUE(BitBlt(canvas.Dc(), 1, 1, 5, 4, canvas.Dc(), 0, 0, SRCCOPY));
    for (int y = 1; y < 5; ++y) {
        for (int x = 1; x < 6; ++x) EXPECT_EQ(canvas.At(x, y), RGB(x - 1 + 10, y - 1 + 10, 200)) << x << "," << y;
    }
}

// These two operations don't read a source, so a null source DC is accepted. Column 3 is covered
// by neither call and keeps the background.
TEST(GdiBitBlt, BlacknessAndWhitenessNeedNoSource) {
    gdi_test::Canvas canvas(4, 2, kBackground);
    EXPECT_TRUE(BitBlt(canvas.Dc(), 0, 0, 2, 2, nullptr, 0, 0, BLACKNESS));
    EXPECT_TRUE(BitBlt(canvas.Dc(), 2, 0, 1, 2, nullptr, 0, 0, WHITENESS));
    EXPECT_EQ(canvas.Picture(Legend),
              "##o.\n"
              "##o.\n");
}

TEST(GdiBitBlt, RefusesOtherRasterOperationsAndAMissingSource) {
    // Red differs from the background, so a refused call that drew anyway would show at (0, 0).
    gdi_test::Canvas src(2, 2, kRed);
    gdi_test::Canvas dst(2, 2, kBackground);
    constexpr DWORD kSrcPaint = 0x00EE0086;
    EXPECT_FALSE(BitBlt(dst.Dc(), 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), kBackground);
    // Ours offers copies alone; Wine paints.
    const BOOL painted = BitBlt(dst.Dc(), 0, 0, 2, 2, src.Dc(), 0, 0, kSrcPaint);
    if (test_platform::Checked(test_platform::Holds::OnOurLayer)) {
        EXPECT_FALSE(painted);
        EXPECT_EQ(dst.At(0, 0), kBackground);
    }
}

}  // namespace
