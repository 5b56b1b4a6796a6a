// Surface: rectangle and hotspot arithmetic checked by the pixels written,
// bitmap loading and its failure states, and reference ownership.
#include <windows.h>

#include <ddraw.h>
#include <gtest/gtest.h>

#include <corvanel/platform_test.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "display/display.h"
#include "display/surface.h"
#include "game_test_fixture.h"
#include "support/bmp_writer.h"

namespace {

using game_test::BitmapFolder;
using game_test::GameTest;
using game_test::ScopedWorkingDirectory;

constexpr int kTag = 7;  // blue value of every gradient pixel

// Pixel (x, y) of a gradient surface is RGB(x, y, 7), so a misplaced copy shows.
COLORREF Gradient(int x, int y) { return RGB(static_cast<BYTE>(x), static_cast<BYTE>(y), kTag); }

// An uncompressed 24-bit file; colour(x, y) counts y from the top.
void WriteBmp24(const std::filesystem::path& path, int width, int height,
                const std::function<COLORREF(int, int)>& colour) {
    bmp_test::BmpFields fields;
    fields.width = width;
    fields.height = height;
    fields.pixels = bmp_test::PackRows(width, height, 24, false, [&](int x, int y) {
        const COLORREF c = colour(x, y);
        // COLORREF keeps red in its lowest byte, while the packed value wants red on top. RGB(200,
        // 0, 0) is 0x0000C8 as a COLORREF and becomes 0xC80000.
        return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
    });
    ASSERT_TRUE(bmp_test::WriteFile(path.string(), bmp_test::WriteBmp(fields)));
}

int LiveDirectDrawObjects() { return plat::testing::CountLiveObjects().directDrawObjects; }

// Gives each test a window and an initialised display before it creates any Surface, since
// surfaces use the device that Init puts in place. The surfaces are locals of the test bodies, so
// they are destroyed before TearDown releases the display.
class SurfaceTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        window = game_test::CreatePlainWindow();
        ASSERT_TRUE(display.Init(window));  // makes its device the one surfaces use
        ASSERT_TRUE(display.SetCooperativeLevel(DDSCL_NORMAL));
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the display goes while the window it was initialised with still
        // exists.
        display.Release();
        ::DestroyWindow(window);
        GameTest::TearDown();
    }

    // Colours stay unique only while x and y fit in a byte. The largest extents filled in these
    // tests are 200 across and 180 down, so no two pixels of one surface share a colour. The
    // ASSERT leaves only this helper; the calling test goes on.
    static void FillGradient(Surface& surface) {
        HDC dc = nullptr;
        ASSERT_TRUE(surface.GetDC(&dc));
        for (int y = 0; y < surface.GetHeight(); ++y)
            for (int x = 0; x < surface.GetWidth(); ++x) ::SetPixel(dc, x, y, Gradient(x, y));
        surface.ReleaseDC(dc);
    }
    static COLORREF Pixel(const Surface& surface, int x, int y) {
        HDC dc = nullptr;
        // CLR_INVALID is 0xFFFFFFFF, whose blue byte is 255. An unreadable surface therefore
        // matches no gradient colour and counts as untagged.
        if (!surface.GetDC(&dc)) return CLR_INVALID;
        const COLORREF color = ::GetPixel(dc, x, y);
        surface.ReleaseDC(dc);
        return color;
    }
    // Looks at blue alone, so a gradient pixel counts wherever in the source it came from. That
    // catches a copy that spills over its edge even when the spilled pixel is the wrong one.
    static bool Tagged(const Surface& surface, int x, int y) { return GetBValue(Pixel(surface, x, y)) == kTag; }

    HWND window = nullptr;
    Display display;
};

TEST_F(SurfaceTest, BltAtPlacesAViewsRectangleAtThePoint) {
    Surface menu, view, back;
    ASSERT_TRUE(menu.Create(200, 110));
    FillGradient(menu);
    ASSERT_TRUE(back.Create(400, 300));
    // The numbers are left, top, right and bottom, with the last two exclusive: 200 - 100 = 100
    // wide and 70 - 40 = 30 high.
    EXPECT_TRUE(view.SetView(menu, 100, 40, 200, 70));
    EXPECT_EQ(view.GetKind(), SK_VIEW);
    EXPECT_EQ(view.GetWidth(), 100);
    EXPECT_EQ(view.GetHeight(), 30);

    EXPECT_TRUE(back.BltAt(30, 50, view, DDBLT_WAIT));
    // Samples the corners, edges and middle. The far corner, dx = 99 and dy = 29, is back pixel
    // (129, 79) and must show menu pixel (199, 69).
    for (int dx : {0, 50, 99})
        for (int dy : {0, 15, 29}) EXPECT_EQ(Pixel(back, 30 + dx, 50 + dy), Gradient(100 + dx, 40 + dy));
    // One pixel outside each side of the copy. It covers x from 30 to 129 and y from 50 to 79, so
    // 130 and 80 are the first coordinates past it.
    EXPECT_FALSE(Tagged(back, 29, 50));
    EXPECT_FALSE(Tagged(back, 130, 50));
    EXPECT_FALSE(Tagged(back, 30, 49));
    EXPECT_FALSE(Tagged(back, 30, 80));
}

TEST_F(SurfaceTest, DrawSpriteAddsTheSpritesHotspot) {
    Surface sprite, back;
    ASSERT_TRUE(sprite.Create(60, 180));
    FillGradient(sprite);
    // The hotspot is added to the draw point: 300 - 42 = 258 and 400 - 174 = 226. Subtracting it
    // would give y = 574, below the 420 rows of the destination.
    sprite.SetHotspot(-42, -174);
    ASSERT_TRUE(back.Create(400, 420));
    back.SetHotspot(1000, 1000);  // the destination's hotspot plays no part
    EXPECT_TRUE(back.DrawSprite(300, 400, sprite, DDBLT_WAIT));
    EXPECT_EQ(Pixel(back, 258, 226), Gradient(0, 0));
    // The sprite's last pixel lands on (317, 405), still inside the 400 x 420 destination, so
    // clipping has no part in the result.
    EXPECT_EQ(Pixel(back, 258 + 59, 226 + 179), Gradient(59, 179));
    EXPECT_FALSE(Tagged(back, 257, 226));
    EXPECT_FALSE(Tagged(back, 258, 225));
}

TEST_F(SurfaceTest, BltIntoAViewMovesTheDestinationByItsCorner) {
    Surface target, view, source;
    ASSERT_TRUE(target.Create(200, 100));
    ASSERT_TRUE(source.Create(100, 50));
    FillGradient(source);
    // The view is 100 x 50, the same size as the source, so the later blit without rectangles
    // copies pixel for pixel and does not stretch.
    view.SetView(target, 10, 20, 110, 70);

    // Relative to the view, whose corner is (10, 20). In the target it becomes 15 to 25 across and
    // 25 to 35 down, with (24, 34) as the last pixel written.
    RECT dest{5, 5, 15, 15};
    RECT from{0, 0, 10, 10};
    EXPECT_TRUE(view.Blt(&dest, source, &from, DDBLT_WAIT, nullptr));
    EXPECT_EQ(Pixel(target, 15, 25), Gradient(0, 0));
    EXPECT_EQ(Pixel(target, 24, 34), Gradient(9, 9));
    EXPECT_FALSE(Tagged(target, 25, 25));
    EXPECT_FALSE(Tagged(target, 14, 25));

    // No rectangle: the view's own, filled from the whole source.
    EXPECT_TRUE(view.Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr));
    EXPECT_EQ(Pixel(target, 10, 20), Gradient(0, 0));
    EXPECT_EQ(Pixel(target, 109, 69), Gradient(99, 49));
    EXPECT_FALSE(Tagged(target, 110, 20));
    EXPECT_FALSE(Tagged(target, 9, 20));

    // A point blit into the view is placed from the same corner.
    Surface clean, small;
    // A fresh target is needed because the full-view blit above left gradient pixels at (14, 26),
    // where the untagged check below must find none.
    ASSERT_TRUE(clean.Create(200, 100));
    ASSERT_TRUE(small.Create(20, 10));
    FillGradient(small);
    view.Release();
    view.SetView(clean, 10, 20, 110, 70);
    EXPECT_TRUE(view.BltAt(5, 6, small, DDBLT_WAIT));
    // 10 + 5 = 15 and 20 + 6 = 26. The untagged check at (5, 6) covers the spot where the picture
    // would land if the view's corner were ignored.
    EXPECT_EQ(Pixel(clean, 15, 26), Gradient(0, 0));
    EXPECT_EQ(Pixel(clean, 34, 35), Gradient(19, 9));
    EXPECT_FALSE(Tagged(clean, 14, 26));
    EXPECT_FALSE(Tagged(clean, 5, 6));
}

TEST_F(SurfaceTest, BlitsWithoutAPlatformSurfaceFailQuietly) {
    Surface empty, source;
    // The source is a real surface, so the failures below can only come from the empty
    // destination.
    ASSERT_TRUE(source.Create(10, 10));
    EXPECT_FALSE(empty.BltAt(0, 0, source, DDBLT_WAIT));
    EXPECT_FALSE(empty.Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr));
    EXPECT_FALSE(empty.DrawSprite(0, 0, source, DDBLT_WAIT));
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetHeight(), 0);
    // Releasing twice shows that an empty surface may be released any number of times and stays
    // SK_NONE.
    empty.Release();
    empty.Release();
    EXPECT_EQ(empty.GetKind(), SK_NONE);
}

TEST_F(SurfaceTest, ReleasingAViewLeavesTheViewedSurfaceAlone) {
    // Counted after SetUp, so whatever the display already holds drops out of the comparisons.
    const int before = LiveDirectDrawObjects();
    {
        // The inner scope lets the last count include whatever happens when both surfaces are
        // destroyed after their release.
        Surface menu, view;
        ASSERT_TRUE(menu.Create(200, 110));
        view.SetView(menu, 0, 40, 100, 70);
        view.Release();
        EXPECT_EQ(view.GetKind(), SK_NONE);
        EXPECT_EQ(menu.GetWidth(), 200);
        // The one extra object is menu's surface. Had the view given back a reference it never
        // owned, the count would already be down to its old value.
        EXPECT_EQ(LiveDirectDrawObjects(), before + 1);
        menu.Release();
        EXPECT_EQ(LiveDirectDrawObjects(), before);
        view.Release();  // after its surface is gone: still nothing to give back
    }
    EXPECT_EQ(LiveDirectDrawObjects(), before);
}

class LoadBitmapTest : public SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        // A 100 x 30 picture: red on the left half, blue on the right, a black
        // (transparent) top row.
        WriteBmp24(folder.Path() / "item.bmp", 100, 30, [](int x, int y) {
            if (y == 0) return RGB(0, 0, 0);
            return x < 50 ? RGB(200, 0, 0) : RGB(0, 0, 200);
        });
        WriteBmp24(folder.Path() / "small.bmp", 8, 4, [](int, int) { return RGB(0, 90, 0); });
    }
    // As a member it is constructed before SetUp writes the pictures into it. The tests make it
    // the working directory because they pass LoadBitmap bare file names.
    BitmapFolder folder{game_test::AllBitmaps()};
};

TEST_F(LoadBitmapTest, LoadedPictureIsWholeKeyedAndKeepsItsHotspot) {
    ScopedWorkingDirectory cwd(folder.Path());
    Surface item;
    // Set before the load, to show that loading fills in the rectangle but leaves the hotspot
    // alone.
    item.SetHotspot(-3, -4);
    ASSERT_TRUE(item.LoadBitmap("item.bmp"));
    EXPECT_EQ(item.GetKind(), SK_BITMAP);
    const RECT& r = item.GetRect();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_EQ(item.GetWidth(), 100);
    EXPECT_EQ(item.GetHeight(), 30);
    EXPECT_EQ(item.GetHotspotX(), -3);
    EXPECT_EQ(item.GetHotspotY(), -4);
    // Starts at 1 so that the zeros checked below must have been written by GetColorKey.
    DDCOLORKEY key{1, 1};
    ASSERT_EQ(item.GetInterface()->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, 0u);
    EXPECT_EQ(key.dwColorSpaceHighValue, 0u);
    EXPECT_EQ(Pixel(item, 10, 10), RGB(200, 0, 0));
    EXPECT_EQ(Pixel(item, 99, 29), RGB(0, 0, 200));
    EXPECT_EQ(plat::testing::CountLiveObjects().gdiObjects, 0);  // the GDI bitmap is gone

    // Keyed: the black row leaves the destination as it was.
    Surface back;
    ASSERT_TRUE(back.Create(200, 100));
    FillGradient(back);
    back.BltAt(20, 10, item, DDBLT_WAIT | DDBLT_KEYSRC);
    // Back pixel (25, 10) lies under item pixel (5, 0) in the black row and keeps its gradient;
    // (25, 11) lies under (5, 1), which is red.
    EXPECT_EQ(Pixel(back, 25, 10), Gradient(25, 10));
    EXPECT_EQ(Pixel(back, 25, 11), RGB(200, 0, 0));
}

TEST_F(LoadBitmapTest, ReloadingReplacesThePreviousPicture) {
    ScopedWorkingDirectory cwd(folder.Path());
    const int before = LiveDirectDrawObjects();
    Surface item;
    ASSERT_TRUE(item.LoadBitmap("item.bmp"));
    ASSERT_TRUE(item.LoadBitmap("small.bmp"));
    // One object more, not two: the first picture's surface was given back by the second load.
    EXPECT_EQ(LiveDirectDrawObjects(), before + 1);
    EXPECT_EQ(item.GetWidth(), 8);
    EXPECT_EQ(Pixel(item, 1, 1), RGB(0, 90, 0));
}

// What each failing step leaves behind in a Surface that held a picture.
struct LoadFailureCase {
    const char* failingCall;  // null: the file does not exist
    const char* file;
    SurfaceKind kindAfter;
    // Means the very same interface pointer, not just some surface. The GetDC row shows how it
    // differs from holdsSurface: a surface is held there, but a new one.
    bool keepsOldPicture;
    bool holdsSurface;
};

class LoadBitmapFailureTest : public LoadBitmapTest, public ::testing::WithParamInterface<LoadFailureCase> {};

TEST_P(LoadBitmapFailureTest, LeavesTheDocumentedStateAndNoGdiObject) {
    const LoadFailureCase& c = GetParam();
    ScopedWorkingDirectory cwd(folder.Path());
    Surface item;
    ASSERT_TRUE(item.LoadBitmap("small.bmp"));
    // Taken without a reference and used only for comparing addresses, since a failed load may
    // already have released the surface behind it.
    LPDIRECTDRAWSURFACE old = item.GetInterface();
    // Armed after the first load, so that one succeeds and the failure strikes the load under
    // test.
    if (c.failingCall != nullptr) plat::testing::FailNthCall(c.failingCall, 1);

    EXPECT_FALSE(item.LoadBitmap(c.file));
    EXPECT_EQ(item.GetKind(), c.kindAfter);
    EXPECT_EQ(item.GetInterface() != nullptr, c.holdsSurface);
    if (c.keepsOldPicture) {
        EXPECT_EQ(item.GetInterface(), old);
        EXPECT_EQ(Pixel(item, 1, 1), RGB(0, 90, 0));
    }
    if (c.kindAfter == SK_CREATED) {
        // A blank surface of the new size, without a colour key.
        EXPECT_EQ(item.GetRect().right, 100);
        EXPECT_EQ(item.GetRect().bottom, 30);
        DDCOLORKEY key;
        EXPECT_NE(item.GetInterface()->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    }
    // Whichever step failed, the bitmap read from the file and any DC opened for the copy must
    // have been given back.
    EXPECT_EQ(plat::testing::CountLiveObjects().gdiObjects, 0);
    EXPECT_EQ(plat::testing::CountLiveObjects().deviceContexts, 0);
}

// The rows follow the load step by step. If the file or GetObjectA fails, the old picture
// survives. By CreateSurface it is already gone and nothing replaces it. By GetDC the new surface
// exists but has neither pixels nor key.
INSTANTIATE_TEST_SUITE_P(
    Steps, LoadBitmapFailureTest,
    ::testing::Values(LoadFailureCase{nullptr, "missing.bmp", SK_BITMAP, true, true},
                      LoadFailureCase{"GetObjectA", "item.bmp", SK_BITMAP, true, true},
                      LoadFailureCase{"IDirectDraw::CreateSurface", "item.bmp", SK_NONE, false, false},
                      LoadFailureCase{"IDirectDrawSurface::GetDC", "item.bmp", SK_CREATED, false, true}));

}  // namespace
