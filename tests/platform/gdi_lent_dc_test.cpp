// The contexts the GDI lends to DirectDraw (a surface's pixels, the screen)
// and to the window manager (a window's client area, clipped to what of it
// is visible).
#include "core/virtual_screen.h"
#include "gdi/gdi_services.h"
#include "gdi_canvas.h"

#include <corvanel/platform_test.h>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

using plat::VirtualScreen;

// Draws through contexts made by CreateSurfaceDC or GetDC and then reads the raw pixels, to see
// where the drawing landed and where it was cut off. ScreenPixel reads from the virtual screen
// directly and so does not depend on the GDI's own GetPixel. A context from CreateSurfaceDC goes
// back through ReleaseLentDC, one from GetDC through ReleaseDC. The window tests build on the same
// fixture and add a visible window to it.
class GdiLentDcTest : public ::testing::Test {
protected:
    void SetUp() override { plat::testing::ResetPlatform(); }
    void TearDown() override { plat::testing::ResetPlatform(); }

    // The value is in the screen's own format: a palette index at 8 bits, 0xRRGGBB at 32. The view
    // is fetched anew each time because a mode change replaces the pixels.
    static uint32_t ScreenPixel(int x, int y) { return plat::ReadPixel(VirtualScreen::Get().View(), x, y); }
};

TEST_F(GdiLentDcTest, BlitOntoAnEightBitScreenTakesTheNearestPaletteEntry) {
    ASSERT_TRUE(plat::testing::SetScreenMode(64, 48, 8));
    VirtualScreen& screen = VirtualScreen::Get();
    const COLORREF colors[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(200, 16, 40), RGB(16, 200, 90), RGB(70, 70, 70)};
    gdi_test::Canvas source(5, 1);
    for (int x = 0; x < 5; ++x) SetPixel(source.Dc(), x, 0, colors[x]);

    HDC dc = plat::gdi::CreateSurfaceDC(screen.View(), true);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 8);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 64);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 48);
    // Empties what was marked so far, so that the next TakeDirty holds the blit alone.
    screen.TakeDirty();
    ASSERT_TRUE(BitBlt(dc, 10, 20, 5, 1, source.Dc(), 0, 0, SRCCOPY));
    const RECT dirty = screen.TakeDirty();
    // Right and bottom lie one past the last pixel: 10 + 5 = 15 and 20 + 1 = 21.
    EXPECT_TRUE(dirty.left == 10 && dirty.top == 20 && dirty.right == 15 && dirty.bottom == 21);
    for (int x = 0; x < 5; ++x) {
        const COLORREF c = colors[x];
        const uint8_t expected = screen.Colors().Nearest(GetRValue(c), GetGValue(c), GetBValue(c));
        EXPECT_EQ(ScreenPixel(10 + x, 20), expected) << x;
        const PALETTEENTRY& e = screen.Colors().Entry(expected);
        // GetPixel gives the colour of the palette entry, which may differ from the colour that
        // was blitted.
        EXPECT_EQ(GetPixel(dc, 10 + x, 20), RGB(e.peRed, e.peGreen, e.peBlue));
    }
    EXPECT_EQ(ScreenPixel(10, 20), 0u);  // black stays the colour key
    EXPECT_TRUE(plat::gdi::ReleaseLentDC(dc));
}

TEST_F(GdiLentDcTest, SurfaceDcDrawsWithinTheSurfaceAndGoesBackOnlyAsLent) {
    plat::PixelStorage pixels(plat::PixelFormat::Xrgb8888, 6, 4);
    HDC dc = plat::gdi::CreateSurfaceDC(pixels.View(nullptr), false);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 6);
    EXPECT_TRUE(Rectangle(dc, -5, -5, 100, 100));
    EXPECT_EQ(plat::ReadPixel(pixels.View(nullptr), 5, 3), 0xFFFFFFu);       // the fill; the outline lies outside
    EXPECT_EQ(SelectObject(dc, CreateCompatibleBitmap(dc, 2, 2)), nullptr);  // bitmaps: memory DCs only
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_TRUE(plat::gdi::ReleaseLentDC(dc));
    EXPECT_FALSE(plat::gdi::ReleaseLentDC(dc));
    EXPECT_EQ(plat::gdi::CreateSurfaceDC(plat::PixelView{}, false), nullptr);

    HDC memory = CreateCompatibleDC(nullptr);
    // The two ways back are kept apart: a memory context is refused here and stays alive, so
    // DeleteDC still succeeds on it.
    EXPECT_FALSE(plat::gdi::ReleaseLentDC(memory));
    EXPECT_TRUE(DeleteDC(memory));
}

TEST_F(GdiLentDcTest, ScreenDcFollowsAModeChange) {
    ASSERT_TRUE(plat::testing::SetScreenMode(32, 32, 32));
    HDC dc = plat::gdi::CreateSurfaceDC(VirtualScreen::Get().View(), true);
    ASSERT_TRUE(plat::testing::SetScreenMode(80, 60, 32));  // the old pixels are gone
    // Lies wholly outside the old 32 x 32 screen, so it shows only if the context has taken up the
    // new size and pixels. The black outline runs through (70, 50), the white fill covers (75,
    // 55).
    EXPECT_TRUE(Rectangle(dc, 70, 50, 80, 60));
    EXPECT_EQ(ScreenPixel(70, 50), 0u);
    EXPECT_EQ(ScreenPixel(75, 55), 0xFFFFFFu);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 80);
    plat::gdi::ReleaseLentDC(dc);
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class GdiWindowDcTest : public GdiLentDcTest {
protected:
    void SetUp() override {
        // The reset comes first, as it would drop a class or window made before it.
        GdiLentDcTest::SetUp();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "GdiTestWin";
        ASSERT_NE(RegisterClassExA(&wc), 0);
        frame_ = CreateWindowExA(0, "GdiTestWin", "", WS_POPUP | WS_VISIBLE, 100, 50, 40, 30, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(frame_, nullptr);
    }
    // The client area's top-left corner on the screen.
    POINT ClientOrigin() const {
        POINT origin{0, 0};
        EXPECT_TRUE(ClientToScreen(frame_, &origin));
        return origin;
    }
    // No test has to destroy it: the inherited TearDown resets the platform.
    HWND frame_ = nullptr;
};

TEST_F(GdiWindowDcTest, DrawsAtTheClientAreaClippedToWhatIsVisible) {
    // A child over the right half hides it from the parent's context.
    HWND child =
        CreateWindowExA(0, "GdiTestWin", "", WS_CHILD | WS_VISIBLE, 20, 0, 20, 30, frame_, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    const POINT client = ClientOrigin();
    HDC dc = GetDC(frame_);
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // Reaches past the window on all sides, so only the context's clipping can hold the fill back.
    const RECT all{-10, -10, 100, 100};
    ASSERT_NE(FillRect(dc, &all, red), 0);
    EXPECT_EQ(ScreenPixel(client.x, client.y), 0xFF0000u);
    // The last visible pixel: the child starts at x = 20 and the window is 30 high.
    EXPECT_EQ(ScreenPixel(client.x + 19, client.y + 29), 0xFF0000u);
    EXPECT_NE(ScreenPixel(client.x + 20, client.y), 0xFF0000u);  // the child's
    EXPECT_NE(ScreenPixel(client.x - 1, client.y), 0xFF0000u);   // outside the window
    EXPECT_NE(ScreenPixel(client.x, client.y + 30), 0xFF0000u);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    // x = 25 lies under the child, so it cannot be read through this context either.
    EXPECT_EQ(GetPixel(dc, 25, 0), CLR_INVALID);
    ReleaseDC(frame_, dc);
    DeleteObject(red);
}

TEST_F(GdiWindowDcTest, ContextOfADeadWindowDrawsNothing) {
    HDC dc = GetDC(frame_);
    ASSERT_NE(dc, nullptr);
    // Asked while the window still exists; ClientToScreen needs a live one.
    const POINT client = ClientOrigin();
    ASSERT_TRUE(DestroyWindow(frame_));
    // Read after the window is gone, so that a change made by its removal is not taken for
    // drawing.
    const uint32_t before = ScreenPixel(client.x, client.y);
    EXPECT_FALSE(Rectangle(dc, 0, 0, 10, 10));
    EXPECT_FALSE(TextOutA(dc, 0, 0, "x", 1));
    EXPECT_EQ(ScreenPixel(client.x, client.y), before);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    EXPECT_EQ(plat::testing::CountLiveObjects().deviceContexts, 0);
}

}  // namespace
