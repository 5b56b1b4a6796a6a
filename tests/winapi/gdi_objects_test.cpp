// GDI objects and device contexts through the Windows API: a fresh context's
// defaults, what SelectObject hands back, deletion rules and stale handles.
#include "gdi_canvas.h"
#include "test_platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>

namespace {

using test_platform::Holds;

// Follows GDI handles through their life: what a new context holds, how selection swaps objects,
// when deletion works and what calls answer for dead handles. State is mostly read through return
// values, since selecting an object or setting an attribute hands back the previous one. Most
// tests build their own DC and objects and restore the old selection before deleting, because a
// selected object can't be relied on to be deletable. Where implementations differ, the call still
// runs and Checked limits the expectation.
TEST(GdiFreshDc, HoldsBlackPenWhiteBrushSystemFontAndOpaqueBlackOnWhite) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_BRUSH)), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_TRUE(DeleteDC(dc));
}

// The default bitmap can't be fetched by a stock index, so selecting another bitmap is what brings
// out its handle to be measured.
TEST(GdiFreshDc, MemoryDcHoldsAOneByOneBitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
    HGDIOBJ original = SelectObject(dc, bitmap);
    ASSERT_NE(original, nullptr);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(original, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    // Besides checking the returned handle, this releases the bitmap from the DC so that the next
    // line can delete it.
    EXPECT_EQ(SelectObject(dc, original), bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// Each kind has its own slot, so selecting a pen in between doesn't disturb the brush sequence:
// white, red, black, red. Every expected value is the object that the last selection of the same
// kind put there.
TEST(GdiSelectObject, ReturnsThePreviousObjectOfThatKind) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));  // pens apart from brushes
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), red);
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), pen);
    EXPECT_EQ(SelectObject(dc, red), GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(SelectObject(dc, red), red);  // again: itself
    // Only the red brush still needs deselecting; the pen left the DC when WHITE_PEN was selected.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteObject(pen);
    DeleteDC(dc);
}

TEST(GdiSelectObject, ABitmapGoesIntoOneMemoryDcAtATime) {
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(first, 8, 8);
    HGDIOBJ firstDefault = SelectObject(first, bitmap);
    ASSERT_NE(firstDefault, nullptr);
    // The first DC still holds the bitmap, so the second one must refuse it and keep its own.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    // Putting the first DC's default back is what releases the bitmap for the second.
    SelectObject(first, firstDefault);
    HGDIOBJ secondDefault = SelectObject(second, bitmap);  // free again
    EXPECT_NE(secondDefault, nullptr);
    SelectObject(second, secondDefault);
    DeleteObject(bitmap);
    DeleteDC(first);
    DeleteDC(second);
}

TEST(GdiDeleteObject, FailsWhileSelectedAndSucceedsOnceDeselected) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(9, 9, 9));
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const HGDIOBJ objects[] = {brush, pen, bitmap};
    // Ours refuses while selected; Wine deletes once the DC lets go.
    BOOL deletedWhileSelected[3];
    // The answers are kept because implementations differ here, and the later loop must know which
    // objects still need deleting.
    for (int i = 0; i < 3; ++i) {
        deletedWhileSelected[i] = DeleteObject(objects[i]);
        if (test_platform::Checked(Holds::OnOurLayer)) {
            EXPECT_FALSE(deletedWhileSelected[i]) << i;
        }
    }
    // All three slots are emptied before the second round, so the retries below run on objects
    // that no DC holds.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBitmap);
    for (int i = 0; i < 3; ++i) {
        // An object whose first deletion succeeded is not expected to be deletable again; the
        // check after this one covers both paths, since by then the handle must be dead.
        if (!deletedWhileSelected[i]) {
            EXPECT_TRUE(DeleteObject(objects[i])) << i;
        }
        EXPECT_FALSE(DeleteObject(objects[i])) << i << ": now stale";
    }
    DeleteDC(dc);
}

// Nothing is deselected by hand. The DC has to go first: it still holds the brush and the bitmap,
// and their deletion succeeds only because DeleteDC released them.
TEST(GdiDeleteObject, DeletingADcLetsGoOfWhatItHeld) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    SelectObject(dc, brush);
    SelectObject(dc, bitmap);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(bitmap));
}

// Deleting a stock object reports success but has no effect, so the same index must return the
// same handle afterwards.
TEST(GdiStockObjects, AreNeverFreed) {
    const int stock[] = {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH,     NULL_BRUSH,
                         WHITE_PEN,   BLACK_PEN,    NULL_PEN,   SYSTEM_FONT,  DEFAULT_GUI_FONT};
    for (int index : stock) {
        HGDIOBJ object = GetStockObject(index);
        ASSERT_NE(object, nullptr) << index;
        EXPECT_EQ(GetStockObject(index), object) << index;
        EXPECT_TRUE(DeleteObject(object)) << index;
        EXPECT_EQ(GetStockObject(index), object) << index;
    }
    // An unchanged handle alone wouldn't prove the object still works, so the grey brush is also
    // used to paint after its deletion was attempted.
    gdi_test::Canvas canvas(4, 4);
    RECT all{0, 0, 4, 4};
    EXPECT_TRUE(FillRect(canvas.Dc(), &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH))));
    EXPECT_EQ(canvas.At(2, 2), RGB(128, 128, 128));  // still there after the delete
}

TEST(GdiGetObject, DescribesABitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Made for the screen where there is one: a bitmap compatible with the fresh memory DC would
    // be monochrome on Windows, and the checks for 32 bits per pixel would fail.
    HBITMAP bitmap = gdi_test::ScreenBitmap(dc, 100, 30);
    BITMAP info{};
    ASSERT_EQ(GetObjectA(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmType, 0);
    EXPECT_EQ(info.bmWidth, 100);
    EXPECT_EQ(info.bmHeight, 30);
    // At 32 bits per pixel a row takes 4 bytes per pixel: 100 * 4 = 400.
    EXPECT_EQ(info.bmWidthBytes, 400);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmBitsPixel, 32);
    // The pixels of a device-dependent bitmap aren't exposed to the program, so no address is
    // reported.
    EXPECT_EQ(info.bmBits, nullptr);

    // A buffer one byte too small is refused outright instead of being filled in part.
    EXPECT_EQ(GetObjectA(bitmap, sizeof info - 1, &info), 0);
    EXPECT_EQ(GetObjectA(bitmap, sizeof info, nullptr), static_cast<int>(sizeof info));  // the size needed
    EXPECT_EQ(GetObjectA(nullptr, sizeof info, &info), 0);
    EXPECT_EQ(GetObjectA(dc, sizeof info, &info), 0);  // a DC is no GDI object
    DeleteObject(bitmap);
    EXPECT_EQ(GetObjectA(bitmap, sizeof info, &info), 0);

    // A desktop-wide bitmap's rows lie a page apart in memory; its width in
    // bytes is still its pixels'.
    HBITMAP wide = gdi_test::ScreenBitmap(dc, 1920, 300);
    ASSERT_EQ(GetObjectA(wide, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidthBytes, 1920 * 4);
    DeleteObject(wide);
    DeleteDC(dc);
}

TEST(GdiCreateCompatibleBitmap, EmptySizeGivesOneByOneAndNegativeFails) {
    HDC dc = CreateCompatibleDC(nullptr);
    // One zero side is enough: the height of 5 is dropped as well and the result is 1 by 1.
    HBITMAP empty = CreateCompatibleBitmap(dc, 0, 5);
    ASSERT_NE(empty, nullptr);
    BITMAP info{};
    GetObjectA(empty, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    // Negative sides: ours refuses them; Wine makes a bitmap.
    for (SIZE negative : {SIZE{-1, 5}, SIZE{5, -1}}) {
        HBITMAP made = CreateCompatibleBitmap(dc, negative.cx, negative.cy);
        if (test_platform::Checked(Holds::OnOurLayer)) {
            EXPECT_EQ(made, nullptr) << negative.cx << " x " << negative.cy;
        }
        // Where a negative size does produce a bitmap, it has to be freed here.
        if (made) DeleteObject(made);
    }
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 5, 5), nullptr);
    DeleteObject(empty);
    DeleteDC(dc);
}

TEST(GdiStaleHandles, FailHarmlessly) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
    // Both handles are killed at the start but their values are kept, to be passed on as stale
    // handles below.
    ASSERT_TRUE(DeleteDC(dc));
    ASSERT_TRUE(DeleteObject(brush));
    HDC forged = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x1234));
    RECT rect{0, 0, 2, 2};
    SIZE size{};
    // Each call, given the bad DC, refuses it.
    const struct {
        const char* what;
        // Turns each function's own failure value into a plain yes or no: FALSE, null, zero or
        // CLR_INVALID. CLR_INVALID has its top byte set, which RGB never does, so it can't be
        // confused with a real colour.
        std::function<bool(HDC)> refused;
        Holds holds;
    } calls[] = {
        {"DeleteDC", [](HDC bad) { return !DeleteDC(bad); }, Holds::Everywhere},
        {"SelectObject", [](HDC bad) { return SelectObject(bad, GetStockObject(BLACK_PEN)) == nullptr; },
         Holds::Everywhere},
        {"Rectangle", [](HDC bad) { return !Rectangle(bad, 0, 0, 2, 2); }, Holds::Everywhere},
        // Wine answers that it filled.
        {"FillRect",
         [&](HDC bad) { return FillRect(bad, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))) == 0; },
         Holds::OnOurLayer},
        {"TextOutA", [](HDC bad) { return !TextOutA(bad, 0, 0, "x", 1); }, Holds::Everywhere},
        {"GetTextExtentPoint32A", [&](HDC bad) { return !GetTextExtentPoint32A(bad, "x", 1, &size); },
         Holds::Everywhere},
        {"BitBlt", [](HDC bad) { return !BitBlt(bad, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS); }, Holds::Everywhere},
        {"GetPixel", [](HDC bad) { return GetPixel(bad, 0, 0) == CLR_INVALID; }, Holds::Everywhere},
        {"SetPixel", [](HDC bad) { return SetPixel(bad, 0, 0, RGB(1, 1, 1)) == CLR_INVALID; }, Holds::Everywhere},
        {"SetTextColor", [](HDC bad) { return SetTextColor(bad, RGB(1, 1, 1)) == CLR_INVALID; }, Holds::Everywhere},
        {"SetBkColor", [](HDC bad) { return SetBkColor(bad, RGB(1, 1, 1)) == CLR_INVALID; }, Holds::Everywhere},
        {"SetBkMode", [](HDC bad) { return SetBkMode(bad, OPAQUE) == 0; }, Holds::Everywhere},
        {"GetDeviceCaps", [](HDC bad) { return GetDeviceCaps(bad, HORZRES) == 0; }, Holds::Everywhere},
    };
    // Covers a handle that was once valid, no handle at all, and a number that no call in this
    // test returned.
    const struct {
        const char* what;
        HDC dc;
    } bads[] = {{"deleted", dc}, {"null", nullptr}, {"forged", forged}};
    for (const auto& bad : bads) {
        for (const auto& call : calls) {
            // The call is made for every pair, even where its answer isn't compared, so a crash
            // would still be noticed.
            const bool refused = call.refused(bad.dc);
            if (test_platform::Checked(call.holds)) {
                EXPECT_TRUE(refused) << call.what << ", " << bad.what << " DC";
            }
        }
        if (bad.dc) {
            EXPECT_EQ(CreateCompatibleDC(bad.dc), nullptr) << bad.what;  // null means the screen
        }
    }
    // Now the other way round: the DC is valid and the object passed to it is deleted or null.
    gdi_test::Canvas canvas(2, 2);
    EXPECT_EQ(SelectObject(canvas.Dc(), brush), nullptr);
    EXPECT_EQ(SelectObject(canvas.Dc(), nullptr), nullptr);
    // A deleted brush: ours refuses it; Wine answers that it filled.
    const int filled = FillRect(canvas.Dc(), &rect, brush);
    if (test_platform::Checked(Holds::OnOurLayer)) {
        EXPECT_EQ(filled, 0);
    }
    EXPECT_FALSE(DeleteObject(nullptr));
}

TEST(GdiSetters, ReturnThePreviousValueAndRefuseUnknownModes) {
    gdi_test::Canvas canvas(2, 2);
    HDC dc = canvas.Dc();
    // The first call of each pair plants a known value and its result is ignored; the second call
    // must return that value.
    SetTextColor(dc, RGB(10, 20, 30));
    EXPECT_EQ(SetTextColor(dc, RGB(0, 0, 0)), RGB(10, 20, 30));
    SetBkColor(dc, RGB(40, 50, 60));
    EXPECT_EQ(SetBkColor(dc, RGB(0, 0, 0)), RGB(40, 50, 60));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // The unknown mode yields 0 and must leave the current one alone, which the next line proves
    // by getting TRANSPARENT back.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
}

}  // namespace
