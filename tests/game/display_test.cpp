// Display: palettes per desktop depth, both surface paths, the best-effort
// clipper, the device's failure message and release in every state.
#include <windows.h>

#include <ddraw.h>
#include <gtest/gtest.h>

#include <corvanel/platform_test.h>

#include <string>
#include <utility>
#include <vector>

#include "display/display.h"
#include "game_test_fixture.h"

namespace {

using game_test::GameTest;

// Brings a Display up against the headless platform and checks the DirectDraw objects it makes,
// keeps and gives back. The fixture supplies a plain window, and BringUp runs Init,
// SetCooperativeLevel and CreateSurfaces in that order. Tests choose a screen depth or arm a
// failing call first, then inspect the palette, surfaces and clipper. Teardown releases surfaces
// before the device, and the live-object count read here shows whether a reference was left
// behind.
int LiveDirectDrawObjects() { return plat::testing::CountLiveObjects().directDrawObjects; }

class DisplayTest : public GameTest {
protected:
    void SetUp() override {
        // The base set-up resets the platform, so it has to run before the window is created on
        // it.
        GameTest::SetUp();
        window = game_test::CreatePlainWindow();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // Runs even when a test has already released everything, which relies on both releases
        // being repeatable. The base teardown comes last because it expects no live windows or
        // DirectDraw objects.
        display.ReleaseSurfaces();
        display.Release();
        ::DestroyWindow(window);
        GameTest::TearDown();
    }
    // Stops at the first step that fails and undoes nothing, so whatever the earlier steps made
    // stays for the caller or TearDown to release.
    bool BringUp(DWORD flags = DDSCL_NORMAL) {
        return display.Init(window) && display.SetCooperativeLevel(flags) && display.CreateSurfaces();
    }

    HWND window = nullptr;
    Display display;
};

TEST_F(DisplayTest, EightBitDesktopGetsTheEightBitPaletteOnThePrimary) {
    // The depth must be set before bring-up, since the palette depends on it.
    ASSERT_TRUE(plat::testing::SetScreenMode(640, 480, 8));
    ASSERT_TRUE(BringUp());
    LPDIRECTDRAWPALETTE palette = display.GetPalette();
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY entries[256];
    ASSERT_EQ(palette->GetEntries(0, 0, 256, entries), DD_OK);
    // Pairs of palette index and expected colour. Index 63 sets the three two-bit colour fields to
    // 3, giving 3 * 64 = 192 in each channel; index 64 sets only the top field, which adds 64 to
    // all three.
    const std::pair<int, PALETTEENTRY> expected[] = {
        {0, {0, 0, 0, 0}},     {3, {0, 0, 192, 0}},       {63, {192, 192, 192, 0}},
        {64, {64, 64, 64, 0}}, {192, {192, 192, 192, 0}}, {255, {255, 255, 255, 0}},
    };
    for (const auto& [index, e] : expected) {
        EXPECT_EQ(entries[index].peRed, e.peRed) << index;
        EXPECT_EQ(entries[index].peGreen, e.peGreen) << index;
        EXPECT_EQ(entries[index].peBlue, e.peBlue) << index;
    }
    for (const PALETTEENTRY& e : entries) EXPECT_EQ(e.peFlags, 0);
    // The surface hands out its palette with an added reference, so it is released below; the
    // pointer from display.GetPalette() is only borrowed.
    LPDIRECTDRAWPALETTE attached = nullptr;
    ASSERT_EQ(display.GetPrimary().GetInterface()->GetPalette(&attached), DD_OK);
    EXPECT_EQ(attached, palette);
    attached->Release();
}

TEST_F(DisplayTest, FourBitDesktopGetsSixteenEntries) {
    ASSERT_TRUE(plat::testing::SetScreenMode(640, 480, 4));
    ASSERT_TRUE(BringUp());
    ASSERT_NE(display.GetPalette(), nullptr);
    PALETTEENTRY entries[16];
    ASSERT_EQ(display.GetPalette()->GetEntries(0, 0, 16, entries), DD_OK);
    // Index 6 is 4 + 2, so red and green are both 128. In index 15 each channel would reach 128 +
    // 128 = 256 and is held at 255.
    EXPECT_EQ(entries[1].peBlue, 128);
    EXPECT_EQ(entries[6].peRed, 128);
    EXPECT_EQ(entries[6].peGreen, 128);
    EXPECT_EQ(entries[8].peRed, 128);
    EXPECT_EQ(entries[15].peRed, 255);
    EXPECT_EQ(entries[15].peGreen, 255);
    EXPECT_EQ(entries[15].peBlue, 255);
}

TEST_F(DisplayTest, DirectColourDesktopsGetNoPalette) {
    for (int bits : {16, 24, 32}) {
        ASSERT_TRUE(plat::testing::SetScreenMode(640, 480, bits));
        ASSERT_TRUE(BringUp()) << bits;
        EXPECT_EQ(display.GetPalette(), nullptr) << bits;
        LPDIRECTDRAWPALETTE attached = nullptr;
        // With no palette attached the call fails and hands out no reference, so there is nothing
        // to release.
        EXPECT_NE(display.GetPrimary().GetInterface()->GetPalette(&attached), DD_OK) << bits;
        // Init refuses a display that still has its device, so each depth must be released before
        // the next BringUp.
        display.ReleaseSurfaces();
        display.Release();
    }
}

TEST_F(DisplayTest, WindowedPathMakesAScreenSizedBackBufferAndBindsTheClipper) {
    ASSERT_TRUE(plat::testing::SetScreenMode(800, 600, 32));
    ASSERT_TRUE(BringUp());
    Surface& primary = display.GetPrimary();
    Surface& back = display.GetBack();
    EXPECT_EQ(primary.GetKind(), SK_CREATED);
    EXPECT_EQ(primary.GetWidth(), 800);
    EXPECT_EQ(primary.GetHeight(), 600);
    EXPECT_EQ(back.GetKind(), SK_CREATED);
    EXPECT_EQ(back.GetWidth(), 800);
    EXPECT_EQ(back.GetHeight(), 600);
    EXPECT_EQ(back.GetRect().right, 800);
    EXPECT_EQ(back.GetRect().bottom, 600);

    LPDIRECTDRAWCLIPPER clipper = display.GetClipper();
    ASSERT_NE(clipper, nullptr);
    HWND bound = nullptr;
    EXPECT_EQ(clipper->GetHWnd(&bound), DD_OK);
    EXPECT_EQ(bound, window);
    // One clipper serves both surfaces. Each query adds a reference, which is given back inside
    // the loop.
    for (Surface* s : {&primary, &back}) {
        LPDIRECTDRAWCLIPPER attached = nullptr;
        ASSERT_EQ(s->GetInterface()->GetClipper(&attached), DD_OK);
        EXPECT_EQ(attached, clipper);
        attached->Release();
    }
}

TEST_F(DisplayTest, ExclusiveFullScreenPathUsesTheFlippingChainsBackBuffer) {
    ASSERT_TRUE(BringUp(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
    // This getter returns a counted reference that the test owns; without the Release below, the
    // final count would not reach zero.
    LPDIRECTDRAWSURFACE chainBack = display.GetPrimary().GetAttachedBackBuffer();
    ASSERT_NE(chainBack, nullptr);
    EXPECT_EQ(display.GetBack().GetInterface(), chainBack);
    // The back surface holds an interface yet keeps the kind SK_NONE, which tells the chain's
    // buffer from one created separately.
    EXPECT_EQ(display.GetBack().GetKind(), SK_NONE);
    chainBack->Release();
    display.ReleaseSurfaces();
    display.Release();
    // Every reference taken on the way was given back.
    EXPECT_EQ(LiveDirectDrawObjects(), 0);
}

TEST_F(DisplayTest, OnlyBothExclusiveFlagsTakeTheFullScreenPath) {
    for (DWORD flags : {DWORD{DDSCL_EXCLUSIVE}, DWORD{DDSCL_FULLSCREEN}, DWORD{DDSCL_NORMAL}}) {
        ASSERT_TRUE(display.Init(window));
        // DirectDraw creates no surfaces until a cooperative level has been accepted, so the
        // normal level is set first and the result of the next call is left unchecked.
        ASSERT_TRUE(display.SetCooperativeLevel(DDSCL_NORMAL));
        // The platform refuses a lone exclusive flag, but the flags are kept
        // and decide the path.
        display.SetCooperativeLevel(flags);
        ASSERT_TRUE(display.CreateSurfaces()) << flags;
        EXPECT_EQ(display.GetBack().GetKind(), SK_CREATED) << flags;
        display.ReleaseSurfaces();
        display.Release();
    }
    // Both flags, refused after the normal level: still kept, so the surfaces
    // go for the full-screen flipping chain, which the normal level cannot have.
    ASSERT_TRUE(display.Init(window));
    ASSERT_TRUE(display.SetCooperativeLevel(DDSCL_NORMAL));
    // Armed after the normal level has succeeded, so the failure hits the very next call.
    plat::testing::FailNthCall("IDirectDraw::SetCooperativeLevel", 1);
    EXPECT_FALSE(display.SetCooperativeLevel(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
    EXPECT_FALSE(display.CreateSurfaces());
    EXPECT_EQ(display.GetPrimary().GetInterface(), nullptr);
}

// Runs the same bring-up once for each clipper call that can fail; none of them may stop the
// display.
class ClipperFailureTest : public DisplayTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ClipperFailureTest, DisplayStillComesUp) {
    plat::testing::FailNthCall(GetParam(), 1);
    ASSERT_TRUE(BringUp());
    EXPECT_NE(display.GetPrimary().GetInterface(), nullptr);
    EXPECT_NE(display.GetBack().GetInterface(), nullptr);
    // Only a failed creation guarantees a null clipper; for the other two steps its state is not
    // checked.
    if (std::string(GetParam()) == "IDirectDraw::CreateClipper") {
        EXPECT_EQ(display.GetClipper(), nullptr);
    }
    display.ReleaseSurfaces();
    display.Release();
    EXPECT_EQ(LiveDirectDrawObjects(), 0);
}

INSTANTIATE_TEST_SUITE_P(Steps, ClipperFailureTest,
                         ::testing::Values("IDirectDraw::CreateClipper", "IDirectDrawClipper::SetHWnd",
                                           "IDirectDrawSurface::SetClipper"));

TEST_F(DisplayTest, DeviceCreationFailureShowsTheMessageAndLeavesNoDevice) {
    plat::testing::FailNthCall("DirectDrawCreate", 1);
    EXPECT_FALSE(display.Init(window));
    EXPECT_EQ(display.GetDirectDraw(), nullptr);
    // Each entry holds the caption first and the text second.
    const auto boxes = plat::testing::MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "DirectX Error!");
    EXPECT_EQ(boxes[0].second,
              "DirectX Initialization Failed.\nPlease reinstall DirectX3.0\n\nDirectDrawCreate() Failed");
    // Nothing was made, so the next attempt is a first one.
    EXPECT_TRUE(display.Init(window));
}

TEST_F(DisplayTest, SecondInitIsRefusedSilentlyUntilRelease) {
    ASSERT_TRUE(display.Init(window));
    // Kept to show that the refused second Init leaves the existing device in place.
    LPDIRECTDRAW device = display.GetDirectDraw();
    EXPECT_FALSE(display.Init(window));
    EXPECT_EQ(display.GetDirectDraw(), device);
    EXPECT_TRUE(plat::testing::MessageBoxesShown().empty());
    display.Release();
    EXPECT_EQ(LiveDirectDrawObjects(), 0);
    EXPECT_TRUE(display.Init(window));
}

TEST_F(DisplayTest, FailuresOnTheWayUpLeaveWhatWasMadeForTheReleases) {
    // Init succeeds in every round, so a device is left over each time. Both releases must clear
    // it, or the next round would fail at Init instead of at the named step.
    for (const char* step :
         {"IDirectDraw::SetCooperativeLevel", "IDirectDraw::GetDisplayMode", "IDirectDraw::CreateSurface"}) {
        plat::testing::FailNthCall(step, 1);
        EXPECT_FALSE(BringUp()) << step;
        display.ReleaseSurfaces();
        display.Release();
        EXPECT_EQ(LiveDirectDrawObjects(), 0) << step;
    }
}

TEST_F(DisplayTest, ReleasesAreSafeInEveryState) {
    // Covers a display never initialised, then one with a device but no surfaces, then a second
    // Release in a row.
    display.ReleaseSurfaces();
    display.Release();
    ASSERT_TRUE(display.Init(window));
    display.ReleaseSurfaces();
    display.Release();
    display.Release();
    EXPECT_EQ(LiveDirectDrawObjects(), 0);
}

TEST_F(DisplayTest, DestroyingARunningDisplayReleasesEverything) {
    {
        // A local display with no explicit release, so its destructor alone must give everything
        // back at the end of the scope.
        Display running;
        ASSERT_TRUE(running.Init(window));
        ASSERT_TRUE(running.SetCooperativeLevel(DDSCL_NORMAL));
        ASSERT_TRUE(running.CreateSurfaces());
        // Makes sure objects did exist, so that the zero count after the scope means something.
        EXPECT_GT(LiveDirectDrawObjects(), 0);
    }
    EXPECT_EQ(LiveDirectDrawObjects(), 0);
}

}  // namespace
