// What DirectDraw calls mark as changed on the virtual screen, the part the
// host is told to show again: what they wrote, and nothing for surfaces off
// the screen.
#include "ddraw_fixture.h"

#include "core/region.h"
#include "core/virtual_screen.h"

#include <cstdint>

namespace {

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// Each test calls Marked() twice: once to throw away what its own set-up marked, and once to read
// what the call under test marked.
class DirtyTest : public DirectDrawTest {
protected:
    // What was marked since the last call.
    static RECT Marked() { return plat::VirtualScreen::Get().TakeDirty(); }
};

TEST_F(DirtyTest, RectangleCopyMarksItsRectangle) {
    IDirectDrawSurface* primary = Primary();
    IDirectDrawSurface* source = OffScreen(64, 64);
    ASSERT_EQ(Fill(source, RECT{10, 10, 30, 20}, kRed), DD_OK);
    ASSERT_EQ(Fill(primary, RECT{0, 0, 640, 480}, kBlue), DD_OK);
    // Without this the second call would also return the 640 x 480 fill of the primary, and the
    // small rectangle would be lost in it.
    Marked();
    RECT from{10, 10, 30, 20};
    RECT to{100, 50, 120, 60};
    ASSERT_EQ(primary->Blt(&to, source, &from, DDBLT_WAIT, nullptr), DD_OK);
    const RECT dirty = Marked();
    EXPECT_EQ(dirty.left, 100);
    EXPECT_EQ(dirty.top, 50);
    EXPECT_EQ(dirty.right, 120);
    EXPECT_EQ(dirty.bottom, 60);
}

TEST_F(DirtyTest, ClippedSpriteMarksOnlyThePartInTheWindow) {
    IDirectDrawSurface* primary = Primary();
    HWND window = MakeWindow(RECT{100, 100, 300, 250});
    ASSERT_EQ(primary->SetClipper(ClipperFor(window)), DD_OK);
    IDirectDrawSurface* sprite = OffScreen(40, 40);
    ASSERT_EQ(Fill(sprite, RECT{1, 1, 39, 39}, kRed), DD_OK);
    DDCOLORKEY black{0, 0};
    ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &black), DD_OK);
    Marked();
    // The sprite hangs over the window's left edge: columns 80 to 120 cut to a window of 100 to
    // 300 leave 100 to 120. The mark follows the clipped rectangle and not the opaque pixels:
    // screen column 119 is sprite column 39, which the red fill left out, yet right must still be
    // 120.
    RECT to{80, 120, 120, 160};
    ASSERT_EQ(primary->Blt(&to, sprite, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
    const RECT dirty = Marked();
    EXPECT_EQ(dirty.left, 100);
    EXPECT_EQ(dirty.right, 120);
}

TEST_F(DirtyTest, WholeBackBufferThroughAClipperMarksTheWindow) {
    IDirectDrawSurface* primary = Primary();
    HWND window = MakeWindow(RECT{0, 0, 200, 100});
    IDirectDrawClipper* clipper = ClipperFor(window);
    IDirectDrawSurface* back = OffScreen(640, 480);
    ASSERT_EQ(back->SetClipper(clipper), DD_OK);
    ASSERT_EQ(Fill(back, RECT{0, 0, 640, 480}, kRed), DD_OK);
    ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
    Marked();
    // Null rectangles mean the whole of both surfaces, so only the clipper cuts the 640 x 480 copy
    // down to the window's 200 x 100.
    ASSERT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    const RECT dirty = Marked();
    EXPECT_EQ(dirty.right, 200);
    EXPECT_EQ(dirty.bottom, 100);
}

TEST_F(DirtyTest, OffScreenBlitsLeaveTheScreenClean) {
    IDirectDrawSurface* a = OffScreen(16, 16);
    IDirectDrawSurface* b = OffScreen(16, 16);
    Marked();
    // The fill and the copy both come after the marks are dropped, so the one check below covers
    // the two of them.
    ASSERT_EQ(Fill(a, RECT{0, 0, 16, 16}, kRed), DD_OK);
    ASSERT_EQ(b->Blt(nullptr, a, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_TRUE(plat::RectEmpty(Marked()));
}

TEST_F(DirtyTest, NewColoursOnAPalettisedScreenMarkItAll) {
    IDirectDrawSurface* primary = PrimaryInMode(640, 480, 8);
    ASSERT_NE(primary, nullptr);
    PALETTEENTRY entries[256]{};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DD_OK);
    Keep(palette);
    Marked();
    // Setting a palette writes no pixel, but it changes the colour that each index shows, so the
    // whole screen has to be shown again.
    ASSERT_EQ(primary->SetPalette(palette), DD_OK);
    const RECT dirty = Marked();
    EXPECT_EQ(dirty.right, 640);
    EXPECT_EQ(dirty.bottom, 480);
}

TEST_F(DirtyTest, FlipMarksTheWholeScreen) {
    HWND window = MakeWindow(RECT{0, 0, 640, 480});
    // DirectDraw makes a flipping primary only for a caller that holds exclusive full-screen mode,
    // so this must come before CreateSurface.
    ASSERT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = 1;
    IDirectDrawSurface* front = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &front, nullptr), DD_OK);
    Keep(front);
    Marked();
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(Marked().right, 640);
}

}  // namespace
