// What the DirectDraw tests can tell only from inside our layer: the objects
// alive, a host with no display, failures made on request, the trace, and
// the host changing the screen's mode under a primary surface.
#include "ddraw_fixture.h"

#include "core/diagnostics.h"
#include "core/virtual_screen.h"
#include "host/backend.h"
#include "start/host_start.h"

#include <corvanel/platform_test.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Counts what is alive across the whole layer, so tests that have the fixture's objects around
// compare it with a count taken earlier, not with zero.
int LiveDirectDrawObjects() { return plat::testing::CountLiveObjects().directDrawObjects; }

// A host with no display to talk to.
class NoDisplayBackend : public plat::host::Backend {
public:
    const char* Name() const override { return "none"; }
    // The reason given here is the text that FailsWithoutADisplayAndSaysWhy looks for on stderr;
    // change the two together.
    bool OpenDisplay(std::string* reason) override {
        *reason = "no display in this test";
        return false;
    }
    plat::host::DisplayMode HostDisplayMode() override { return {}; }
    uint64_t NowMs() override { return 0; }
    bool WaitEvent(uint64_t, plat::host::HostEvent*) override { return false; }
    void ShowTopLevel(const plat::host::TopLevelWindow&) override {}
    void HideTopLevel(uintptr_t) override {}
    void Present(uintptr_t, const plat::PixelView&, const RECT&, const plat::ScreenChanges&) override {}
    void ShowMessageBox(const char*, const char*) override {}
};

TEST(DirectDrawCreateTest, RefusesDriversAndOuterObjects) {
    plat::testing::ResetPlatform();
    GUID driver{};
    // Both pointers are only the address of a GUID, good for being non-null. DirectDrawCreate has
    // to refuse the outer object before calling anything through it.
    IUnknown* outer = reinterpret_cast<IUnknown*>(&driver);
    // Starts as something other than null, so the check after the first call shows that a refused
    // creation clears the caller's pointer.
    IDirectDraw* dd = reinterpret_cast<IDirectDraw*>(&driver);
    EXPECT_EQ(DirectDrawCreate(&driver, &dd, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd, nullptr);
    EXPECT_EQ(DirectDrawCreate(nullptr, &dd, outer), DDERR_INVALIDPARAMS);
    EXPECT_EQ(DirectDrawCreate(nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(LiveDirectDrawObjects(), 0);
}

TEST(DirectDrawCreateTest, FailsWithoutADisplayAndSaysWhy) {
    plat::testing::ResetPlatform();
    // The backend has to be in place before DirectDrawCreate, the call that is expected to run
    // into the missing display.
    plat::StartHost({.backend = std::make_unique<NoDisplayBackend>()});
    IDirectDraw* dd = nullptr;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DDERR_NODIRECTDRAWHW);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no display in this test"), std::string::npos);
    EXPECT_EQ(dd, nullptr);
    EXPECT_EQ(LiveDirectDrawObjects(), 0);
    // The host without a display must not be left behind for the tests that run after this one in
    // the same process.
    plat::testing::ResetPlatform();
}

TEST_F(DirectDrawTest, ObjectsLiveUntilTheirLastReference) {
    // A palette belongs on a surface of palette indexes, so the screen is put in an 8-bit mode
    // before the surface is made.
    ASSERT_TRUE(plat::testing::SetScreenMode(640, 480, 8));
    // Taken before the three creations, so the counts below do not depend on what the fixture
    // already holds.
    const int base = LiveDirectDrawObjects();
    DDSURFACEDESC desc = OffScreenDesc(16, 16);
    IDirectDrawSurface* surface = nullptr;
    IDirectDrawClipper* clipper = nullptr;
    IDirectDrawPalette* palette = nullptr;
    PALETTEENTRY entries[256]{};
    ASSERT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);
    ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DD_OK);
    EXPECT_EQ(LiveDirectDrawObjects(), base + 3);

    // AddRef and Release return the new count: one from creation, two here, then one again.
    EXPECT_EQ(surface->AddRef(), 2u);
    EXPECT_EQ(surface->Release(), 1u);
    // Attaching adds a reference to the clipper, and the next line does the same for the palette.
    // Each goes from one to two, which is why giving up ours below returns 1 and destroys neither.
    ASSERT_EQ(surface->SetClipper(clipper), DD_OK);
    ASSERT_EQ(surface->SetPalette(palette), DD_OK);
    // The surface holds the other reference on each.
    EXPECT_EQ(clipper->Release(), 1u);
    EXPECT_EQ(palette->Release(), 1u);
    EXPECT_EQ(LiveDirectDrawObjects(), base + 3);

    IDirectDrawClipper* got = nullptr;
    // GetClipper hands out a reference of its own, so the count is two until the Release below
    // brings it back to the surface's one.
    ASSERT_EQ(surface->GetClipper(&got), DD_OK);
    EXPECT_EQ(got, clipper);
    EXPECT_EQ(got->Release(), 1u);

    // The surface held the last reference, so detaching the clipper destroys it and the count
    // falls from base + 3 to base + 2. The clipper pointer must not be used from here on.
    ASSERT_EQ(surface->SetClipper(nullptr), DD_OK);
    EXPECT_EQ(LiveDirectDrawObjects(), base + 2);
    EXPECT_EQ(surface->GetClipper(&got), DDERR_NOCLIPPERATTACHED);
    // The pointer still held the old clipper's address before the failing call, so null here means
    // that GetClipper cleared it.
    EXPECT_EQ(got, nullptr);

    // Two objects go with this one call, the surface and the palette that only it still held: base
    // + 2 becomes base.
    EXPECT_EQ(surface->Release(), 0u);
    EXPECT_EQ(LiveDirectDrawObjects(), base) << "the palette goes with the surface";
}

TEST_F(DirectDrawTest, ASurfaceGoingWithItsContextOutTakesTheContextAlong) {
    const int contexts = plat::testing::CountLiveObjects().deviceContexts;
    DDSURFACEDESC desc = OffScreenDesc(4, 4);
    IDirectDrawSurface* doomed = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &doomed, nullptr), DD_OK);
    HDC dc = nullptr;
    ASSERT_EQ(doomed->GetDC(&dc), DD_OK);
    EXPECT_EQ(plat::testing::CountLiveObjects().deviceContexts, contexts + 1);
    // The context is deliberately not given back with ReleaseDC. The surface must still reach zero
    // and take the context with it, after which dc is no longer usable.
    EXPECT_EQ(doomed->Release(), 0u);
    EXPECT_EQ(plat::testing::CountLiveObjects().deviceContexts, contexts);
}

TEST_F(DirectDrawTest, BackBuffersGoWithTheirChain) {
    const int base = LiveDirectDrawObjects();
    IDirectDrawSurface* front = FlippingChain(MakeWindow(RECT{0, 0, 640, 480}), 1);
    ASSERT_NE(front, nullptr);
    // The front and its one back buffer count as two objects, though the caller holds a reference
    // to the front alone.
    EXPECT_EQ(LiveDirectDrawObjects(), base + 2);
    EXPECT_EQ(front->Release(), 0u);
    EXPECT_EQ(LiveDirectDrawObjects(), base) << "the back buffer goes with the chain";
}

TEST_F(DirectDrawTest, ABackBufferHeldPastItsChainGoesWithItsLastReference) {
    const int base = LiveDirectDrawObjects();
    IDirectDrawSurface* front = FlippingChain(MakeWindow(RECT{0, 0, 640, 480}), 2);
    ASSERT_NE(front, nullptr);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    IDirectDrawSurface* first = nullptr;
    // GetAttachedSurface adds a reference, and that is what keeps this back buffer alive once the
    // chain is released.
    ASSERT_EQ(front->GetAttachedSurface(&caps, &first), DD_OK);
    EXPECT_EQ(front->Release(), 0u);
    // Of the three surfaces, the front and the second back buffer are gone; the one still alive is
    // the buffer held through first.
    EXPECT_EQ(LiveDirectDrawObjects(), base + 1);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(LiveDirectDrawObjects(), base);
}

// The primary is the screen, whatever mode the host put the screen in.
TEST_F(DirectDrawTest, PrimaryFollowsTheHostsModeChanges) {
    IDirectDrawSurface* primary = Primary();
    // The mode changes after the primary was handed out, and the same pointer must then describe
    // the new screen. A size and format copied when the surface was made would fail here.
    ASSERT_TRUE(plat::testing::SetScreenMode(800, 600, 8));
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(primary->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(desc.dwWidth, 800u);
    EXPECT_EQ(desc.dwHeight, 600u);
    DDPIXELFORMAT format{};
    ASSERT_EQ(primary->GetPixelFormat(&format), DD_OK);
    EXPECT_EQ(format.dwRGBBitCount, 8u);
    EXPECT_TRUE(format.dwFlags & DDPF_PALETTEINDEXED8);
}

// Every method can be made to fail on request, and a failed creation hands out nothing.
TEST_F(DirectDrawTest, EveryMethodFailsOnRequest) {
    HWND window = MakeWindow(RECT{0, 0, 64, 64});
    IDirectDrawSurface* primary = Primary();
    IDirectDrawSurface* sprite = OffScreen(8, 8);
    IDirectDrawClipper* clipper = ClipperFor(window);
    PALETTEENTRY entries[256]{};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DD_OK);
    Keep(palette);
    DDCOLORKEY key{0, 0};
    // Gives the sprite a key, so that GetColorKey in the table has one to return and can fail only
    // because it was asked to.
    ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);

    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    DDSURFACEDESC offscreen = OffScreenDesc(4, 4);
    DDPIXELFORMAT format{};
    format.dwSize = sizeof format;
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    HDC dc = nullptr;
    HWND hwnd = nullptr;
    IDirectDrawSurface* made = nullptr;
    IDirectDrawClipper* madeClipper = nullptr;
    IDirectDrawPalette* madePalette = nullptr;
    IDirectDraw* madeDevice = nullptr;

    // Each name must be spelled as the layer knows the method, since FailNthCall finds it by that
    // text. The calls capture by reference and run in order, so they share variables: ReleaseDC
    // gets a dc that is still null because GetDC has just failed, and must return the requested
    // error all the same.
    const std::pair<const char*, std::function<HRESULT()>> calls[] = {
        {"DirectDrawCreate", [&] { return DirectDrawCreate(nullptr, &madeDevice, nullptr); }},
        {"IDirectDraw::SetCooperativeLevel", [&] { return dd->SetCooperativeLevel(window, DDSCL_NORMAL); }},
        {"IDirectDraw::CreateSurface", [&] { return dd->CreateSurface(&offscreen, &made, nullptr); }},
        {"IDirectDraw::CreateClipper", [&] { return dd->CreateClipper(0, &madeClipper, nullptr); }},
        {"IDirectDraw::CreatePalette", [&] { return dd->CreatePalette(DDPCAPS_8BIT, entries, &madePalette, nullptr); }},
        {"IDirectDraw::GetDisplayMode", [&] { return dd->GetDisplayMode(&desc); }},
        {"IDirectDraw::SetDisplayMode", [&] { return dd->SetDisplayMode(640, 480, 32); }},
        {"IDirectDraw::RestoreDisplayMode", [&] { return dd->RestoreDisplayMode(); }},
        {"IDirectDrawClipper::SetHWnd", [&] { return clipper->SetHWnd(0, window); }},
        {"IDirectDrawClipper::GetHWnd", [&] { return clipper->GetHWnd(&hwnd); }},
        {"IDirectDrawPalette::GetEntries", [&] { return palette->GetEntries(0, 0, 1, entries); }},
        {"IDirectDrawPalette::SetEntries", [&] { return palette->SetEntries(0, 0, 1, entries); }},
        {"IDirectDrawSurface::SetClipper", [&] { return primary->SetClipper(clipper); }},
        {"IDirectDrawSurface::GetClipper", [&] { return primary->GetClipper(&madeClipper); }},
        {"IDirectDrawSurface::SetPalette", [&] { return primary->SetPalette(nullptr); }},
        {"IDirectDrawSurface::GetPalette", [&] { return primary->GetPalette(&madePalette); }},
        {"IDirectDrawSurface::GetDC", [&] { return sprite->GetDC(&dc); }},
        {"IDirectDrawSurface::ReleaseDC", [&] { return sprite->ReleaseDC(dc); }},
        {"IDirectDrawSurface::Blt", [&] { return sprite->Blt(nullptr, sprite, nullptr, DDBLT_WAIT, nullptr); }},
        {"IDirectDrawSurface::Flip", [&] { return primary->Flip(nullptr, DDFLIP_WAIT); }},
        {"IDirectDrawSurface::GetAttachedSurface", [&] { return primary->GetAttachedSurface(&caps, &made); }},
        {"IDirectDrawSurface::SetColorKey", [&] { return sprite->SetColorKey(DDCKEY_SRCBLT, &key); }},
        {"IDirectDrawSurface::GetColorKey", [&] { return sprite->GetColorKey(DDCKEY_SRCBLT, &key); }},
        {"IDirectDrawSurface::GetSurfaceDesc", [&] { return sprite->GetSurfaceDesc(&desc); }},
        {"IDirectDrawSurface::GetPixelFormat", [&] { return sprite->GetPixelFormat(&format); }},
    };
    // Counted after the set-up above, so a difference at the end can come only from the calls in
    // the table.
    const int live = LiveDirectDrawObjects();
    for (const auto& [name, call] : calls) {
        // Armed for the very next call of that name and used up by it, so no request is left over
        // for a later entry.
        plat::testing::FailNthCall(name, 1);
        EXPECT_EQ(call(), DDERR_GENERIC) << name;
    }
    // CreateSurface and GetAttachedSurface both write to made, so this checks the two at once. The
    // clipper and palette pointers below are shared by a creating and a getting call in the same
    // way.
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(madeClipper, nullptr);
    EXPECT_EQ(madePalette, nullptr);
    EXPECT_EQ(madeDevice, nullptr);
    EXPECT_EQ(LiveDirectDrawObjects(), live);
}

TEST_F(DirectDrawTest, CallsAreTracedWithArgumentsAndResult) {
    std::vector<std::string> lines;
    plat::SetTraceSink([&](const std::string& line) { lines.push_back(line); });
    IDirectDrawSurface* sprite = OffScreen(8, 8);
    // Left 4 lies beyond right 0, and top 4 beyond bottom 0, so Blt must refuse it. A failing call
    // makes the trace show an error code as its result.
    RECT inverted{4, 4, 0, 0};
    const HRESULT result = sprite->Blt(&inverted, sprite, nullptr, DDBLT_WAIT, nullptr);
    // The sink writes to a local vector, so it has to go before the test returns and the fixture
    // cleans up. Removing it right after Blt also keeps the Blt line the last one.
    plat::SetTraceSink(nullptr);
    EXPECT_EQ(result, DDERR_INVALIDRECT);
    ASSERT_FALSE(lines.empty());
    // Searching backwards from position 0 can match only at the start of the line. The text stops
    // at 0x because the surface's address differs from run to run.
    EXPECT_EQ(lines.back().rfind("IDirectDrawSurface::Blt({4, 4, 0, 0}, 0x", 0), 0u) << lines.back();
    // Flags are traced in decimal and results in hexadecimal: 16777216 is DDBLT_WAIT, 0x01000000,
    // and 0x88760096 is DDERR_INVALIDRECT.
    EXPECT_NE(lines.back().find(", NULL, 16777216, NULL) = 0x88760096"), std::string::npos) << lines.back();
}

}  // namespace
