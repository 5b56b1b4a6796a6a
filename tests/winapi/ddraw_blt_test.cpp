// IDirectDrawSurface::Blt: copies, colour keys, fills, the clipper and the
// rectangles it refuses.
#include "ddraw_fixture.h"

#include <cstdint>
#include <string>

namespace {

using test_platform::Holds;

// Pixel values as a 32-bit surface holds them, red in the high byte. A GDI COLORREF has red in the
// low byte, so code drawing through a device context must spell its colours with RGB() instead:
// RGB(0, 0, 0xFF) is 0xFF0000 as a number, yet it draws kBlue.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;

class BltTest : public DirectDrawTest {
protected:
    void SetUp() override {
        DirectDrawTest::SetUp();
        // The base set-up must come first, since the primary surface is made on the device it
        // prepares.
        primary = Primary();
    }

    // A sprite of `size` x `size`: a red square on black, a one-pixel black
    // border round it, and a green top-left pixel inside to tell left from right.
    IDirectDrawSurface* Sprite(int size) {
        IDirectDrawSurface* sprite = OffScreen(size, size);
        // Only the inside is filled. The border is black because a new surface reads as 0, which
        // is also the colour key set below. For size 8 the red covers 1 to 6 both ways, leaving
        // rows and columns 0 and 7 as border.
        EXPECT_EQ(Fill(sprite, RECT{1, 1, size - 1, size - 1}, kRed), DD_OK);
        // This has to follow the red fill, which covers the same pixel.
        EXPECT_EQ(Fill(sprite, RECT{1, 1, 2, 2}, kGreen), DD_OK);
        // A key is a range with both ends included; equal ends make it a single colour.
        DDCOLORKEY black{0, 0};
        EXPECT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &black), DD_OK);
        return sprite;
    }

    // Taken anew for each test. The tests that change the depth replace it with the result of
    // PrimaryInMode, which can be null, so they check it before use.
    IDirectDrawSurface* primary = nullptr;
};

// Null rectangles stand for the whole of each surface. The back surface is made exactly as large
// as the screen, so the copy needs no stretching.
TEST_F(BltTest, WholeSurfaceCopy) {
    const int w = screenWidth, h = screenHeight;
    IDirectDrawSurface* back = OffScreen(w, h);
    ASSERT_EQ(Fill(back, RECT{0, 0, w, h}, kBlue), DD_OK);
    ASSERT_EQ(Fill(back, RECT{w - 40, h - 80, w, h}, kRed), DD_OK);
    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(ScreenPixel(0, 0), kBlue);
    // The red block starts at (w - 40, h - 80), so this is the nearest pixel diagonally outside
    // it. A copy shifted by one pixel up and left would turn it red.
    EXPECT_EQ(ScreenPixel(w - 41, h - 81), kBlue);
    EXPECT_EQ(ScreenPixel(w - 1, h - 1), kRed);
}

TEST_F(BltTest, RectangleCopyTouchesOnlyItsRectangle) {
    IDirectDrawSurface* source = OffScreen(64, 64);
    ASSERT_EQ(Fill(source, RECT{10, 10, 30, 20}, kRed), DD_OK);
    // One odd pixel in the source rectangle's top-left corner shows whether the copy starts at
    // `from` and not at the surface's own origin.
    ASSERT_EQ(Fill(source, RECT{10, 10, 11, 11}, kGreen), DD_OK);
    ASSERT_EQ(Fill(primary, RECT{0, 0, 640, 480}, kBlue), DD_OK);
    RECT from{10, 10, 30, 20};
    RECT to{100, 50, 120, 60};
    ASSERT_EQ(primary->Blt(&to, source, &from, DDBLT_WAIT, nullptr), DD_OK);
    // Right and bottom edges are exclusive: the 20 by 10 copy covers x 100 to 119 and y 50 to 59.
    // The first two checks take its opposite corners, the other three the pixels just beyond its
    // left, right and bottom edges.
    EXPECT_EQ(ScreenPixel(100, 50), kGreen);
    EXPECT_EQ(ScreenPixel(119, 59), kRed);
    EXPECT_EQ(ScreenPixel(99, 50), kBlue);
    EXPECT_EQ(ScreenPixel(120, 59), kBlue);
    EXPECT_EQ(ScreenPixel(100, 60), kBlue);
}

TEST_F(BltTest, ColourKeyLetsTheDestinationShowThrough) {
    IDirectDrawSurface* sprite = Sprite(8);
    ASSERT_EQ(Fill(primary, RECT{0, 0, 640, 480}, kBlue), DD_OK);
    RECT to{20, 20, 28, 28};
    ASSERT_EQ(primary->Blt(&to, sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
    // Screen (20, 20) is sprite (0, 0), on the border; (21, 21) is the green (1, 1), (26, 26) the
    // last red pixel (6, 6), and (27, 27) the border again at (7, 7).
    EXPECT_EQ(ScreenPixel(20, 20), kBlue) << "black border is the key";
    EXPECT_EQ(ScreenPixel(21, 21), kGreen);
    EXPECT_EQ(ScreenPixel(26, 26), kRed);
    EXPECT_EQ(ScreenPixel(27, 27), kBlue);

    // Without DDBLT_KEYSRC the black border is copied.
    ASSERT_EQ(primary->Blt(&to, sprite, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(ScreenPixel(20, 20), 0u);

    // A fresh surface has had no key set. Asking for a keyed blit from it is an error, not a plain
    // copy.
    IDirectDrawSurface* unkeyed = OffScreen(8, 8);
    ExpectAnswer(primary->Blt(&to, unkeyed, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DDERR_NOCOLORKEY,
                 Holds::RefusedEverywhere, "keyed blit from a surface with no key");
}

TEST_F(BltTest, ColourKeyRangeAtBothStorageDepths) {
    for (int bits : {8, 32}) {
        SCOPED_TRACE(bits);
        // The mode has to change before the sprite is made, so that the sprite gets the new depth
        // too. A depth that is not on offer gives null and is skipped.
        primary = PrimaryInMode(320, 200, bits);
        if (!primary) continue;
        // Wide enough for the vector loops and their tails.
        constexpr int kWidth = 37;
        IDirectDrawSurface* sprite = OffScreen(kWidth, 1);
        for (int x = 0; x < kWidth; ++x) {
            // The values run 10, 11, 12, 13 and round again, so key and opaque pixels alternate in
            // pairs within any vector. They fit in a byte, which lets the same numbers serve both
            // depths. The width is odd, so a loop taking an even number of pixels at a time leaves
            // a tail.
            ASSERT_EQ(Fill(sprite, RECT{x, 0, x + 1, 1}, static_cast<DWORD>(10 + x % 4)), DD_OK);
        }
        // Both ends belong to the range: 11 and 12 are left out, while their neighbours 10 and 13
        // must be drawn. A comparison off by one at either end fails within the first four pixels.
        DDCOLORKEY key{11, 12};
        ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        ASSERT_EQ(Fill(primary, RECT{0, 0, 320, 200}, 200), DD_OK);
        RECT to{0, 0, kWidth, 1};
        ASSERT_EQ(primary->Blt(&to, sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t value = 10 + x % 4;
            EXPECT_EQ(ScreenPixel(x, 0), value == 11 || value == 12 ? 200u : value) << x;
        }
        // The first pixel past the row must keep the background, or the tail of the copy has
        // written too far.
        EXPECT_EQ(ScreenPixel(kWidth, 0), 200u);
    }
}

// Sprites whose opaque pixels lie in long runs are copied run by run; the
// picture must be the one the pixel loop draws, clipped into several pieces.
TEST_F(BltTest, KeyedBlitOfLongRunsThroughAClipperAtBothStorageDepths) {
    constexpr uint32_t kBackground = 200;
    // Two opaque runs a row, sliding right row by row, on the key.
    auto spritePixel = [](int x, int y) -> uint32_t {
        // Row y has a run of value 20 + y from x = y to y + 39, then a ten-pixel gap, then a run
        // of 40 + y from 50 + y to 89. Row 11, the last, has 11 to 50 and 61 to 89. No opaque
        // value is 0, so 0 can stand for the key here and in the comparison below.
        if (x >= y && x < y + 40) return 20 + y;
        if (x >= 50 + y && x < 90) return 40 + y;
        return 0;
    };
    for (int bits : {8, 32}) {
        SCOPED_TRACE(bits);
        primary = PrimaryInMode(320, 200, bits);
        if (!primary) continue;
        IDirectDrawSurface* sprite = OffScreen(96, 12);
        for (int y = 0; y < 12; ++y) {
            ASSERT_EQ(Fill(sprite, RECT{y, y, y + 40, y + 1}, 20 + y), DD_OK);
            ASSERT_EQ(Fill(sprite, RECT{50 + y, y, 90, y + 1}, 40 + y), DD_OK);
        }
        DDCOLORKEY key{0, 0};
        ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        // A clipper would confine the fill to its window, and the comparison below needs the
        // background everywhere.
        ASSERT_EQ(primary->SetClipper(nullptr), DD_OK);
        ASSERT_EQ(Fill(primary, RECT{0, 0, 320, 200}, kBackground), DD_OK);
        // A window with another over its top middle: three pieces.
        HWND window = MakeWindow(RECT{10, 10, 80, 40});
        HWND cover = MakeWindow(RECT{30, 0, 50, 15});
        ASSERT_EQ(primary->SetClipper(ClipperFor(window)), DD_OK);
        auto visible = [](int x, int y) {
            return x >= 10 && x < 80 && y >= 10 && y < 40 && !(x >= 30 && x < 50 && y < 15);
        };

        // The sprite is 96 by 12 and so is this rectangle, placed to be cut on several sides: 5
        // columns at the left, 2 rows at the top and 21 columns at the right lie outside the
        // window, and the cover takes a bite out of the rest.
        const RECT to{5, 8, 101, 20};
        ASSERT_EQ(primary->Blt(const_cast<RECT*>(&to), sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
        // The area looked at is larger than the destination, so that stray writes beyond its right
        // and bottom edges are caught as well.
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 110; ++x) {
                uint32_t expected = kBackground;
                if (visible(x, y) && x >= to.left && x < to.right && y >= to.top && y < to.bottom) {
                    // A key pixel yields 0 and leaves the background as the expected value. Screen
                    // (10, 10) is sprite (5, 2), in the first run, and must be 22; (30, 12) is
                    // sprite (25, 4), which would be 24 but lies under the cover, so 200 must
                    // remain.
                    if (uint32_t p = spritePixel(x - to.left, y - to.top)) expected = p;
                }
                // ASSERT and not EXPECT: one misplaced run would otherwise report hundreds of
                // pixels.
                ASSERT_EQ(ScreenPixel(x, y), expected) << x << "," << y;
            }
        }
        // The windows go before the next depth starts, or they would still lie on the screen when
        // its own pair is made.
        DestroyWindow(cover);
        DestroyWindow(window);
    }
}

// Runs of every length from 1 to 24 pixels, each one pixel further right:
// the copy of a run must stop at its last pixel, whatever its length.
TEST_F(BltTest, KeyedBlitOfRunsOfEveryLength) {
    constexpr int kRows = 24;
    // Row y holds y + 1 opaque pixels, from x = y to 2y. Neighbours differ by 7, so a run copied
    // from the wrong place shows: row 3 is 280, 287, 294, 301. Each value is at least 0x100, hence
    // never the key 0 nor the background kBlue, which is 0xFF.
    auto spritePixel = [](int x, int y) -> uint32_t { return x >= y && x <= 2 * y ? 0x100 + 7 * x + y : 0; };
    IDirectDrawSurface* sprite = OffScreen(2 * kRows, kRows);
    for (int y = 0; y < kRows; ++y) {
        for (int x = y; x <= 2 * y; ++x) ASSERT_EQ(Fill(sprite, RECT{x, y, x + 1, y + 1}, spritePixel(x, y)), DD_OK);
    }
    DDCOLORKEY key{0, 0};
    ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    ASSERT_EQ(Fill(primary, RECT{0, 0, 100, 40}, kBlue), DD_OK);
    // The offset of (3, 2) makes source and destination columns differ, so confusing the two shows
    // in the comparison.
    RECT to{3, 2, 3 + 2 * kRows, 2 + kRows};
    ASSERT_EQ(primary->Blt(&to, sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 100; ++x) {
            uint32_t expected = kBlue;
            if (x >= to.left && x < to.right && y >= to.top && y < to.bottom) {
                if (uint32_t p = spritePixel(x - to.left, y - to.top)) expected = p;
            }
            ASSERT_EQ(ScreenPixel(x, y), expected) << x << "," << y;
        }
    }
}

// A keyed blit after any write to its source draws what was written: here a
// pixel of the key made opaque, or the key changed.
TEST_F(BltTest, KeyedBlitsSeeEveryWriteToTheirSource) {
    // The pixel lies left of the red area, which starts at x = 8, so it begins as key. Being
    // constexpr, the coordinates can be used in the lambdas below without a capture.
    constexpr int kX = 2, kY = 1;
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas must capture nothing. An ASSERT that fails
        // inside one returns only from the lambda, and the test carries on to the pixel check.
        void (*write)(IDirectDrawSurface* sprite, IDirectDrawSurface* other);
        uint32_t expected;
    };
    const Case cases[] = {
        {"colour fill",
         [](IDirectDrawSurface* sprite, IDirectDrawSurface*) {
             ASSERT_EQ(Fill(sprite, RECT{kX, kY, kX + 1, kY + 1}, kGreen), DD_OK);
         },
         kGreen},
        {"copy into it",
         [](IDirectDrawSurface* sprite, IDirectDrawSurface* other) {
             RECT to{kX, kY, kX + 1, kY + 1}, from{0, 0, 1, 1};
             ASSERT_EQ(sprite->Blt(&to, other, &from, DDBLT_WAIT, nullptr), DD_OK);
         },
         kGreen},
        {"device context",
         [](IDirectDrawSurface* sprite, IDirectDrawSurface*) {
             HDC dc = nullptr;
             ASSERT_EQ(sprite->GetDC(&dc), DD_OK);
             SetPixel(dc, kX, kY, RGB(0, 0xFF, 0));
             ASSERT_EQ(sprite->ReleaseDC(dc), DD_OK);
         },
         kGreen},
        {"colour key",
         [](IDirectDrawSurface* sprite, IDirectDrawSurface*) {
             // With red as the key, black becomes opaque: the pixel nobody wrote to is now copied
             // as 0, where before it let the blue through.
             DDCOLORKEY red{kRed, kRed};
             ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &red), DD_OK);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirectDrawSurface* sprite = OffScreen(64, 4);
        ASSERT_EQ(Fill(sprite, RECT{8, 0, 56, 4}, kRed), DD_OK);
        DDCOLORKEY black{0, 0};
        ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &black), DD_OK);
        IDirectDrawSurface* other = OffScreen(4, 4);
        ASSERT_EQ(Fill(other, RECT{0, 0, 4, 4}, kGreen), DD_OK);
        RECT to{0, 0, 64, 4};
        ASSERT_EQ(Fill(primary, to, kBlue), DD_OK);
        // This blit must come before the write. Anything it leaves remembered about the source's
        // key pixels would then be out of date, and would show as a wrong pixel in the second
        // blit.
        ASSERT_EQ(primary->Blt(&to, sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
        ASSERT_EQ(ScreenPixel(kX, kY), kBlue);

        c.write(sprite, other);
        ASSERT_EQ(Fill(primary, to, kBlue), DD_OK);
        ASSERT_EQ(primary->Blt(&to, sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
        EXPECT_EQ(ScreenPixel(kX, kY), c.expected);
    }

    // While a context is lent, its drawing may come between two blits (on
    // ours: Wine holds the surface busy while its context is out).
    IDirectDrawSurface* sprite = OffScreen(64, 4);
    ASSERT_EQ(Fill(sprite, RECT{8, 0, 56, 4}, kRed), DD_OK);
    DDCOLORKEY black{0, 0};
    ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &black), DD_OK);
    HDC dc = nullptr;
    // The context is taken before the first blit and kept until after the second. No ReleaseDC
    // marks the SetPixel between them, so the second blit has to notice the new pixel without one.
    ASSERT_EQ(sprite->GetDC(&dc), DD_OK);
    RECT to{0, 0, 64, 4};
    const HRESULT first = primary->Blt(&to, sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
    ExpectAnswer(first, DD_OK, Holds::OnOurLayer, "a blit from a surface whose context is out");
    if (first == DD_OK) {
        SetPixel(dc, kX, kY, RGB(0, 0xFF, 0));
        ASSERT_EQ(primary->Blt(&to, sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
        EXPECT_EQ(ScreenPixel(kX, kY), kGreen);
    }
    // Reached whether or not the first blit was accepted, so the context is given back in both
    // cases.
    ASSERT_EQ(sprite->ReleaseDC(dc), DD_OK);
}

// A fill after any write puts its colour back on every pixel it covers,
// whether it covers the first fill or lies within it, after one write or
// after more of them than fit in any short list.
TEST_F(BltTest, AFillAgainCoversEveryWriteSinceTheLast) {
    constexpr RECT kField{0, 0, 48, 32};
    constexpr uint32_t kWhite = 0xFFFFFF;
    struct Case {
        const char* name;
        void (*write)(IDirectDrawSurface* screen, IDirectDrawSurface* sprite);
    };
    const Case cases[] = {
        {"keyed blit",
         [](IDirectDrawSurface* screen, IDirectDrawSurface* sprite) {
             RECT to{5, 3, 21, 19};
             ASSERT_EQ(screen->Blt(&to, sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
         }},
        {"plain blit half outside",
         [](IDirectDrawSurface* screen, IDirectDrawSurface* sprite) {
             // Only the part up to x = 48 and y = 32, 8 by 12 pixels, falls in the field. The rest
             // lies outside the later fill and is not looked at.
             RECT to{40, 20, 56, 36};
             ASSERT_EQ(screen->Blt(&to, sprite, nullptr, DDBLT_WAIT, nullptr), DD_OK);
         }},
        {"fill of another colour",
         [](IDirectDrawSurface* screen, IDirectDrawSurface*) {
             ASSERT_EQ(Fill(screen, RECT{10, 10, 30, 12}, kBlue), DD_OK);
         }},
        {"smaller fill of the same colour, then a write over it",
         [](IDirectDrawSurface* screen, IDirectDrawSurface*) {
             // Red covers part of the white field, white covers part of the red, and green lands
             // within that last white. The next fill must mend both the red ring and the green,
             // although its colour equals that of a more recent, smaller fill.
             ASSERT_EQ(Fill(screen, RECT{2, 2, 20, 20}, kRed), DD_OK);
             ASSERT_EQ(Fill(screen, RECT{4, 4, 10, 10}, kWhite), DD_OK);
             ASSERT_EQ(Fill(screen, RECT{6, 6, 8, 8}, kGreen), DD_OK);
         }},
        {"copy within itself",
         [](IDirectDrawSurface* screen, IDirectDrawSurface* sprite) {
             RECT to{0, 0, 16, 16};
             ASSERT_EQ(screen->Blt(&to, sprite, nullptr, DDBLT_WAIT, nullptr), DD_OK);
             // Source and destination share the 8 by 8 square from (8, 8) to (15, 15), so the
             // surface is read and written in one blit.
             RECT moved{8, 8, 24, 24};
             ASSERT_EQ(screen->Blt(&moved, screen, &to, DDBLT_WAIT, nullptr), DD_OK);
         }},
        {"device context",
         [](IDirectDrawSurface* screen, IDirectDrawSurface*) {
             HDC dc = nullptr;
             ASSERT_EQ(screen->GetDC(&dc), DD_OK);
             SetPixel(dc, 30, 5, RGB(0, 0, 0xFF));
             HBRUSH brush = CreateSolidBrush(RGB(0xFF, 0, 0));
             RECT box{12, 20, 18, 26};
             FillRect(dc, &box, brush);
             DeleteObject(brush);
             ASSERT_EQ(screen->ReleaseDC(dc), DD_OK);
         }},
        {"a hundred scattered pixels",
         [](IDirectDrawSurface* screen, IDirectDrawSurface*) {
             for (int i = 0; i < 100; ++i) {
                 // The steps scatter the pixels: (0, 0), (7, 13), (14, 26), (21, 7) and so on. The
                 // pair repeats after 96 steps, the least common multiple of 48 and 32, so the
                 // hundred writes touch 96 places and the last four hit the first four again.
                 const LONG x = (i * 7) % 48, y = (i * 13) % 32;
                 ASSERT_EQ(Fill(screen, RECT{x, y, x + 1, y + 1}, i % 2 ? kRed : kBlue), DD_OK);
             }
         }},
    };
    IDirectDrawSurface* sprite = Sprite(16);
    for (const Case& c : cases) {
        // The second rectangle leaves a margin of the field unfilled: one pixel left, right and
        // below, two above. Writes there may remain, so the search below runs over `again` and not
        // over the field.
        for (const RECT& again : {kField, RECT{1, 2, 47, 31}}) {
            SCOPED_TRACE(std::string(c.name) + (again.left == 0 ? ", the field again" : ", within the field"));
            ASSERT_EQ(Fill(primary, kField, kWhite), DD_OK);
            c.write(primary, sprite);
            ASSERT_EQ(Fill(primary, again, kWhite), DD_OK);
            // One device context for the whole look: a real system's primary
            // lends one slowly.
            HDC dc = nullptr;
            ASSERT_EQ(primary->GetDC(&dc), DD_OK);
            // -1 means no wrong pixel yet. Both loops stop once it changes, which reports the
            // first mismatch alone and always reaches ReleaseDC, as an ASSERT inside the loops
            // would not.
            LONG wrongX = -1, wrongY = -1;
            for (LONG y = again.top; y < again.bottom && wrongX < 0; ++y) {
                for (LONG x = again.left; x < again.right && wrongX < 0; ++x) {
                    // GetPixel answers a COLORREF, whose byte order differs from the surface's;
                    // white is the same number in both.
                    if (GetPixel(dc, x, y) != RGB(0xFF, 0xFF, 0xFF)) wrongX = x, wrongY = y;
                }
            }
            ASSERT_EQ(primary->ReleaseDC(dc), DD_OK);
            EXPECT_EQ(wrongX, -1) << "not white at " << wrongX << "," << wrongY;
        }
    }
}

TEST_F(BltTest, ColourFill) {
    ASSERT_EQ(Fill(primary, RECT{0, 0, 16, 16}, 0), DD_OK);
    // Two pixels, (5, 5) and (6, 5). The checks below take the last of them and the neighbours
    // just past the exclusive right and bottom edges.
    ASSERT_EQ(Fill(primary, RECT{5, 5, 7, 6}, kGreen), DD_OK);
    EXPECT_EQ(ScreenPixel(6, 5), kGreen);
    EXPECT_EQ(ScreenPixel(7, 5), 0u);
    EXPECT_EQ(ScreenPixel(5, 6), 0u);
    RECT rect{0, 0, 1, 1};
    // The fill colour travels in the effects structure, so a fill without one has no colour to use
    // and is refused.
    EXPECT_EQ(primary->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(BltTest, RefusedRectanglesAndArguments) {
    IDirectDrawSurface* source = OffScreen(32, 32);
    DDBLTFX fx{};
    // The size is filled in so that the structure itself is valid, and the case using it tests the
    // presence of effects without a fill.
    fx.dwSize = sizeof fx;
    struct Case {
        const char* what;
        RECT to;
        RECT from;
        DWORD flags;
        DDBLTFX* fx;
        HRESULT expected;
        Holds holds = Holds::Everywhere;
    };
    const LONG right = screenWidth;
    // Apart from the cases about size, source and destination match, so the fault named is the one
    // that counts: the first is 32 wide on both sides and fails only at the screen's edge. The
    // inverted destination measures -32 both ways. For the sides farthest apart, right minus left
    // is 4294967295, which signed 32-bit arithmetic would wrap to -1.
    const Case cases[] = {
        {"leaves the surface, no clipper",
         {right - 10, 0, right + 22, 32},
         {0, 0, 32, 32},
         DDBLT_WAIT,
         nullptr,
         DDERR_INVALIDRECT},
        {"starts left of the surface", {-1, 0, 31, 32}, {0, 0, 32, 32}, DDBLT_WAIT, nullptr, DDERR_INVALIDRECT},
        {"inverted destination", {40, 40, 8, 8}, {0, 0, 32, 32}, DDBLT_WAIT, nullptr, DDERR_INVALIDRECT},
        {"empty destination", {8, 8, 8, 40}, {0, 0, 0, 32}, DDBLT_WAIT, nullptr, DDERR_INVALIDRECT},
        {"inverted source", {0, 0, 8, 8}, {8, 8, 0, 0}, DDBLT_WAIT, nullptr, DDERR_INVALIDRECT},
        {"source beyond its surface", {0, 0, 8, 8}, {30, 30, 38, 38}, DDBLT_WAIT, nullptr, DDERR_INVALIDRECT},
        {"source above its surface", {0, 0, 8, 8}, {0, -4, 8, 4}, DDBLT_WAIT, nullptr, DDERR_INVALIDRECT},
        // Ours copies alone; Wine stretches, and takes effects it need not
        // use (away from the pixels checked below).
        {"stretching", {100, 100, 116, 116}, {0, 0, 8, 8}, DDBLT_WAIT, nullptr, DDERR_UNSUPPORTED, Holds::OnOurLayer},
        {"effects without a fill",
         {200, 200, 208, 208},
         {0, 0, 8, 8},
         DDBLT_WAIT,
         &fx,
         DDERR_INVALIDPARAMS,
         Holds::OnOurLayer},
        {"far left, no clipper",
         {INT32_MIN, 0, INT32_MIN + 8, 8},
         {0, 0, 8, 8},
         DDBLT_WAIT,
         nullptr,
         DDERR_INVALIDRECT},
        {"sides as far apart as can be",
         {INT32_MIN, 0, INT32_MAX, 8},
         {0, 0, 8, 8},
         DDBLT_WAIT,
         nullptr,
         DDERR_UNSUPPORTED,
         Holds::RefusedEverywhere},
        {"a raster operation",
         {0, 0, 8, 8},
         {0, 0, 8, 8},
         DDBLT_WAIT | 0x00020000,
         nullptr,
         DDERR_UNSUPPORTED,
         Holds::RefusedEverywhere},
    };
    ASSERT_EQ(Fill(primary, RECT{0, 0, 640, 480}, kBlue), DD_OK);
    // Each case is copied because Blt takes pointers to non-const rectangles, while the table is
    // const.
    for (Case c : cases) {
        ExpectAnswer(primary->Blt(&c.to, source, &c.from, c.flags, c.fx), c.expected, c.holds, c.what);
    }
    // Neither a source nor DDBLT_COLORFILL: there is nothing to draw from.
    EXPECT_EQ(primary->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(ScreenPixel(0, 0), kBlue) << "a refused blit writes nothing";
    EXPECT_EQ(ScreenPixel(639, 0), kBlue);
    // This pixel lies in the on-screen part of the first case's rectangle, so drawing what fits
    // before refusing would turn it black.
    EXPECT_EQ(ScreenPixel(screenWidth - 1, 0), kBlue);
}

TEST_F(BltTest, ClipperKeepsASpriteInsideTheVisibleWindow) {
    ASSERT_EQ(Fill(primary, RECT{0, 0, 640, 480}, kBlue), DD_OK);
    HWND window = MakeWindow(RECT{100, 100, 300, 250});
    // Set only after the blue fill, which would otherwise stop at the window's edges.
    ASSERT_EQ(primary->SetClipper(ClipperFor(window)), DD_OK);
    IDirectDrawSurface* sprite = Sprite(40);

    // Half off the window's left edge: only the right half is drawn, and it
    // is the sprite's right half.
    RECT to{80, 120, 120, 160};
    ASSERT_EQ(primary->Blt(&to, sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
    // The window starts at x = 100. Screen (100, 130) is therefore sprite (20, 10), and (118, 158)
    // is its last red pixel (38, 38). Had the clipped copy started from the sprite's left edge,
    // (100, 130) would be its black border and stay blue.
    EXPECT_EQ(ScreenPixel(99, 130), kBlue);
    EXPECT_EQ(ScreenPixel(81, 121), kBlue) << "the green pixel fell outside";
    EXPECT_EQ(ScreenPixel(100, 130), kRed);
    EXPECT_EQ(ScreenPixel(118, 158), kRed);

    // Past the screen's edge is no failure with a clipper: the part inside is drawn.
    HWND corner = MakeWindow(RECT{600, 440, 700, 540});
    ASSERT_EQ(primary->SetClipper(ClipperFor(corner)), DD_OK);
    RECT off{620, 460, 660, 500};
    ASSERT_EQ(primary->Blt(&off, sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
    // Sprite pixel (1, 1). The last one on screen, (639, 479), is sprite (19, 19), well inside the
    // red.
    EXPECT_EQ(ScreenPixel(621, 461), kGreen);
    EXPECT_EQ(ScreenPixel(639, 479), kRed);
    // Nothing of this is visible, and with a clipper that counts as success. The distance from
    // here to the window, 600 - INT32_MIN, is more than a signed 32-bit number can hold.
    RECT farAway{INT32_MIN, INT32_MIN, INT32_MIN + 40, INT32_MIN + 40};
    EXPECT_EQ(primary->Blt(&farAway, sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
}

TEST_F(BltTest, WholeBackBufferCopiesOnlyTheWindow) {
    HWND window = MakeWindow(RECT{0, 0, 200, 100});
    IDirectDrawClipper* clipper = ClipperFor(window);
    IDirectDrawSurface* back = OffScreen(screenWidth, screenHeight);
    ASSERT_EQ(back->SetClipper(clipper), DD_OK);
    // The back buffer's clipper keeps drawing on it inside the window too.
    ASSERT_EQ(Fill(back, RECT{0, 0, screenWidth, screenHeight}, kRed), DD_OK);
    ASSERT_EQ(Fill(primary, RECT{0, 0, 640, 480}, kBlue), DD_OK);
    // Attached after the blue fill, so that there is blue beyond the window for the copy to leave
    // alone.
    ASSERT_EQ(primary->SetClipper(clipper), DD_OK);

    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(ScreenPixel(199, 99), kRed);
    EXPECT_EQ(ScreenPixel(200, 99), kBlue);
    EXPECT_EQ(ScreenPixel(199, 100), kBlue);

    // A window covering part of ours hides that part from the copy.
    MakeWindow(RECT{150, 0, 250, 50});
    // Taken off for the fill and put back afterwards. The fill must also wipe the red of the first
    // copy under the covering window, or the check at (160, 10) would find old red there.
    ASSERT_EQ(primary->SetClipper(nullptr), DD_OK);
    ASSERT_EQ(Fill(primary, RECT{0, 0, 640, 480}, kBlue), DD_OK);
    ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(ScreenPixel(149, 10), kRed);
    // Wine's clipper here lets the copy through the covering window.
    if (test_platform::Checked(Holds::OnOurLayer)) {
        EXPECT_EQ(ScreenPixel(160, 10), kBlue);
    }
    EXPECT_EQ(ScreenPixel(160, 60), kRed);

    // Outside the window the back buffer was never filled.
    ASSERT_EQ(primary->SetClipper(nullptr), DD_OK);
    RECT outside{300, 300, 301, 301};
    // The primary is blue at this spot, so reading 0 shows both that the copy took place and that
    // the back buffer still holds a new surface's zeros there.
    ASSERT_EQ(primary->Blt(&outside, back, &outside, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(ScreenPixel(300, 300), 0u);
}

TEST_F(BltTest, ClipperWithNothingToFollowLetsNothingThrough) {
    HWND window = MakeWindow(RECT{0, 0, 100, 100});
    IDirectDrawClipper* clipper = ClipperFor(window);
    ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
    IDirectDrawSurface* source = OffScreen(10, 10);
    ASSERT_EQ(Fill(source, RECT{0, 0, 10, 10}, kRed), DD_OK);
    RECT to{0, 0, 10, 10};
    ASSERT_EQ(primary->SetClipper(nullptr), DD_OK);
    // The pixel checked below is cleared once, here, with the clipper off. It is not cleared
    // between the three blits, so red let through by an earlier one would still be seen later.
    ASSERT_EQ(Fill(primary, to, 0), DD_OK);
    ASSERT_EQ(primary->SetClipper(clipper), DD_OK);

    ShowWindow(window, SW_HIDE);
    ASSERT_EQ(primary->Blt(&to, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(ScreenPixel(5, 5), 0u) << "hidden window";

    // Shown again before it is destroyed, so that being hidden is not what stops the second blit.
    ShowWindow(window, SW_SHOW);
    DestroyWindow(window);
    // Ours draws nothing and says it went well; Wine fails the blit.
    ExpectAnswer(primary->Blt(&to, source, nullptr, DDBLT_WAIT, nullptr), DD_OK, test_platform::Holds::OnOurLayer,
                 "destroyed window");
    EXPECT_EQ(ScreenPixel(5, 5), 0u) << "destroyed window";

    // The clipper stays on the primary but follows no window. That must not be taken for having no
    // clipper, which would let the whole copy through.
    ASSERT_EQ(clipper->SetHWnd(0, nullptr), DD_OK);
    // Wine has no clip list to go by and fails the blit.
    ExpectAnswer(primary->Blt(&to, source, nullptr, DDBLT_WAIT, nullptr), DD_OK, Holds::OnOurLayer, "no window");
    EXPECT_EQ(ScreenPixel(5, 5), 0u) << "no window";
}

TEST_F(BltTest, OverlappingBlitWithinOneSurface) {
    // A diagonal ramp moved one pixel down and right onto itself.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(Fill(primary, RECT{i, i, i + 1, i + 1}, 0x10 + i), DD_OK);
    RECT from{0, 0, 8, 8};
    RECT to{1, 1, 9, 9};
    // Copied row by row from the top, row 1 would be overwritten before it is read, and (2, 2)
    // would get 0x10 again instead of 0x11. The source has to be read as it was before the blit.
    ASSERT_EQ(primary->Blt(&to, primary, &from, DDBLT_WAIT, nullptr), DD_OK);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ScreenPixel(i + 1, i + 1), 0x10u + i) << i;
    EXPECT_EQ(ScreenPixel(2, 1), 0u);
}

}  // namespace
