// The DirectDraw device: creation, reference counts, cooperative levels,
// display modes and palettes.
#include "ddraw_fixture.h"

#include <utility>

namespace {

using test_platform::Holds;

TEST_F(DirectDrawTest, SurfacesOutlivingTheDeviceAreLostButHarmless) {
    // Elsewhere the device takes its surfaces along, and what is left of
    // them is not to be touched.
    if (!test_platform::Called(test_platform::Holds::OnlyCalledOnOurLayer)) GTEST_SKIP() << "ours alone keeps them";
    IDirectDrawSurface* primary = Primary();
    IDirectDrawSurface* sprite = OffScreen(8, 8);
    // The count falls to 0 with two surfaces still alive, so surfaces hold no reference on their
    // device.
    EXPECT_EQ(dd->Release(), 0u);
    // Cleared so that the fixture's pointer no longer leads to the released device.
    dd = nullptr;
    // An 8 by 8 source for the whole screen would otherwise be refused as stretching; the loss of
    // the surface is reported ahead of that.
    EXPECT_EQ(primary->Blt(nullptr, sprite, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
    HDC dc = nullptr;
    EXPECT_EQ(sprite->GetDC(&dc), DDERR_SURFACELOST);
    DDSURFACEDESC desc{};
    // The size is right, so the refusal below comes from the lost surface and not from the
    // structure.
    desc.dwSize = sizeof desc;
    EXPECT_EQ(sprite->GetSurfaceDesc(&desc), DDERR_SURFACELOST);
    // The surface object itself still works: its count starts from the one reference its creation
    // gave, goes to 2 and comes back to 1.
    EXPECT_EQ(sprite->AddRef(), 2u);
    EXPECT_EQ(sprite->Release(), 1u);
}

TEST_F(DirectDrawTest, QueryInterfaceAnswersOnlyIUnknown) {
    const GUID unknown{0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    const GUID other{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    // Starts as some non-null address, so the null found after the refusal shows that the call
    // cleared it.
    void* object = &object;
    EXPECT_EQ(dd->QueryInterface(other, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(dd->QueryInterface(unknown, &object), S_OK);
    ASSERT_NE(object, nullptr);
    // Ours is its own identity, with one count; Wine answers another
    // interface of the object, counted apart.
    if (test_platform::Checked(test_platform::Holds::OnOurLayer)) {
        EXPECT_EQ(object, static_cast<IUnknown*>(dd));
    }
    // Gives back the reference the successful query added. On our layer that takes the count from
    // 2 to 1, the one the fixture holds.
    const ULONG left = static_cast<IUnknown*>(object)->Release();
    if (test_platform::Checked(test_platform::Holds::OnOurLayer)) {
        EXPECT_EQ(left, 1u);
    }
    // Nowhere to answer: Wine writes through it.
    if (test_platform::Called(test_platform::Holds::OnlyCalledOnOurLayer)) {
        EXPECT_EQ(dd->QueryInterface(unknown, nullptr), E_POINTER);
    }
}

TEST_F(DirectDrawTest, CooperativeLevels) {
    HWND live = MakeWindow(RECT{0, 0, 100, 100});
    HWND gone = MakeWindow(RECT{0, 0, 100, 100});
    // This leaves a handle that once named a window and no longer does, which is a different case
    // from null.
    DestroyWindow(gone);
    struct Case {
        const char* what;
        HWND hwnd;
        DWORD flags;
        HRESULT expected;
        Holds holds = Holds::Everywhere;
    };
    // The cases run in turn on one device, so each starts from the level the one before it left.
    // Exclusive and full screen are accepted only as a pair and with a window; normal needs no
    // window but cannot be joined with them, and giving no level at all is refused.
    const Case cases[] = {
        {"normal, no window", nullptr, DDSCL_NORMAL, DD_OK},
        {"normal, a window", live, DDSCL_NORMAL, DD_OK},
        {"normal, a destroyed window", gone, DDSCL_NORMAL, DDERR_INVALIDPARAMS, Holds::OnOurLayer},  // Wine takes it
        {"exclusive full screen", live, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DD_OK, kExclusiveLevel},
        {"exclusive full screen, extras", live, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT, DD_OK,
         kExclusiveLevel},
        {"exclusive without a window", nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
        {"exclusive alone", live, DDSCL_EXCLUSIVE, DDERR_INVALIDPARAMS},
        {"full screen alone", live, DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
        {"normal and exclusive", live, DDSCL_NORMAL | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS,
         kExclusiveLevel},  // Wine takes it
        {"no flags", live, 0, DDERR_INVALIDPARAMS},
    };
    for (const Case& c : cases) {
        // Called decides whether a call may be made at all, whereas the value passed to
        // ExpectAnswer governs how its result is judged. A case that must not run here is left out
        // altogether.
        if (!test_platform::Called(c.holds)) continue;
        ExpectAnswer(dd->SetCooperativeLevel(c.hwnd, c.flags), c.expected, c.holds, c.what);
    }
}

// A plain TEST, because the fixture's device can already create surfaces. This one makes its own
// and never sets a level.
TEST(DirectDrawLevelTest, SurfacesNeedACooperativeLevel) {
    ASSERT_TRUE(test_platform::StartFresh());
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    // A complete, valid request for a primary surface, so the missing level is what the refusal is
    // about.
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface* surface = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DDERR_NOCOOPERATIVELEVELSET);
    EXPECT_EQ(surface, nullptr);
    // The refused surface must leave no reference behind on the device.
    EXPECT_EQ(dd->Release(), 0u);
}

TEST_F(DirectDrawTest, GetDisplayModeDescribesEachDepth) {
    struct Case {
        int width, height, bits;
        DWORD flags, bitCount, redMask;
        LONG pitch;
    };
    // The pitch is the width times the stored bits, in bytes: 640 pixels of 4 bits take 320, 1024
    // of 24 bits take 3072. Depth 15 is reported as 16 bits and is told from real 16 only by its
    // red mask, 0x7C00 against 0xF800. Palette modes have no colour masks, hence 0.
    const Case cases[] = {
        {640, 480, 4, DDPF_RGB | DDPF_PALETTEINDEXED4, 4, 0, 320},
        {640, 480, 8, DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 640},
        {800, 600, 15, DDPF_RGB, 16, 0x7C00, 1600},
        {800, 600, 16, DDPF_RGB, 16, 0xF800, 1600},
        {1024, 768, 24, DDPF_RGB, 24, 0xFF0000, 3072},
        {1920, 1080, 32, DDPF_RGB, 32, 0xFF0000, 7680},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // Ours offers every depth; another implementation may leave some out.
        const HRESULT changed = dd->SetDisplayMode(c.width, c.height, c.bits);
        ExpectAnswer(changed, DD_OK, Holds::OnOurLayer, "SetDisplayMode");
        if (changed != DD_OK) continue;
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        ASSERT_EQ(dd->GetDisplayMode(&desc), DD_OK);
        const DWORD described = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
        // Requires these flags but allows others; the stricter comparison below allows none.
        EXPECT_EQ(desc.dwFlags & described, described);
        // Wine adds the refresh rate.
        if (test_platform::Checked(Holds::OnOurLayer)) {
            EXPECT_EQ(desc.dwFlags, described);
        }
        EXPECT_EQ(desc.dwWidth, static_cast<DWORD>(c.width));
        EXPECT_EQ(desc.dwHeight, static_cast<DWORD>(c.height));
        EXPECT_EQ(desc.lPitch, c.pitch);
        EXPECT_EQ(desc.ddpfPixelFormat.dwSize, sizeof(DDPIXELFORMAT));
        EXPECT_EQ(desc.ddpfPixelFormat.dwFlags, c.flags);
        EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, c.bitCount);
        EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, c.redMask);
    }
    DDSURFACEDESC wrong{};
    // Four bytes short of the real structure. The size field is how the call knows what it may
    // write, so a wrong one is refused.
    wrong.dwSize = sizeof wrong - 4;
    EXPECT_EQ(dd->GetDisplayMode(&wrong), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->GetDisplayMode(nullptr), DDERR_INVALIDPARAMS);
}

// The mode as `device` reports it: width and bits per pixel.
std::pair<DWORD, DWORD> ModeOf(IDirectDraw* device) {
    DDSURFACEDESC desc{};
    // The call refuses a structure whose size is not set. Should it fail all the same, the test is
    // marked failed and the pair comes from the zeroed structure.
    desc.dwSize = sizeof desc;
    EXPECT_EQ(device->GetDisplayMode(&desc), DD_OK);
    return {desc.dwWidth, desc.ddpfPixelFormat.dwRGBBitCount};
}

TEST_F(DirectDrawTest, DisplayModeChangesAndIsRestored) {
    // Wine on a private X server keeps the desktop's mode.
    const HRESULT changed = dd->SetDisplayMode(800, 600, 8);
    ExpectAnswer(changed, DD_OK, Holds::OnOurLayer, "SetDisplayMode");
    if (changed != DD_OK) return;
    EXPECT_EQ(ModeOf(dd), std::make_pair(DWORD{800}, DWORD{8}));
    // Two refusals, a depth that does not exist and a width of zero. The mode is read again
    // afterwards, because a refusal must come before anything has been changed.
    EXPECT_EQ(dd->SetDisplayMode(800, 600, 12), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->SetDisplayMode(0, 600, 8), DDERR_INVALIDPARAMS);
    EXPECT_EQ(ModeOf(dd), std::make_pair(DWORD{800}, DWORD{8})) << "a refused mode changes nothing";

    ASSERT_EQ(dd->RestoreDisplayMode(), DD_OK);
    // The mode from before the first change, kept as the value to compare with at the end.
    const auto restored = ModeOf(dd);
    // The mode is changed again and this time not restored by hand, so only the device's last
    // Release can put it back.
    ASSERT_EQ(dd->SetDisplayMode(320, 200, 8), DD_OK);
    EXPECT_EQ(dd->Release(), 0u);
    dd = nullptr;
    // The first device is gone, so a second one is needed to read the mode. It needs no
    // cooperative level for that.
    IDirectDraw* later = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &later, nullptr), DD_OK);
    EXPECT_EQ(ModeOf(later), restored) << "the device puts back the mode it changed";
    later->Release();
}

TEST_F(DirectDrawTest, CreatePaletteTakesSixteenOrAllEntries) {
    PALETTEENTRY entries[256];
    // Red rises as green falls, so each entry differs from the others and a shifted read shows:
    // entry 15 is (15, 240, 7), entry 255 is (255, 0, 7).
    for (int i = 0; i < 256; ++i) entries[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), 7, 0};
    struct Case {
        DWORD flags;
        HRESULT expected;
        DWORD size;
        Holds holds = Holds::Everywhere;
        // Whether the last entry reads back as given.
        Holds lastAsGiven = Holds::Everywhere;
    };
    const Case cases[] = {
        {DDPCAPS_4BIT, DD_OK, 16},
        // Windows keeps the last entry for itself without DDPCAPS_ALLOW256;
        // in ours every entry is the caller's.
        {DDPCAPS_8BIT, DD_OK, 256, Holds::Everywhere, Holds::OnOurLayer},
        {DDPCAPS_8BIT | DDPCAPS_ALLOW256, DD_OK, 256},
        {DDPCAPS_4BIT | DDPCAPS_8BIT, DDERR_INVALIDPARAMS, 0},
        {DDPCAPS_4BIT | DDPCAPS_ALLOW256, DDERR_INVALIDPARAMS, 0, Holds::OnOurLayer},  // Wine takes it
        {0, DDERR_INVALIDPARAMS, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        IDirectDrawPalette* palette = nullptr;
        const HRESULT made = dd->CreatePalette(c.flags, entries, &palette, nullptr);
        ExpectAnswer(made, c.expected, c.holds, "CreatePalette");
        if (made != DD_OK) {
            EXPECT_EQ(palette, nullptr);
            continue;
        }
        // Another implementation may create a palette that ours refuses. It is released without a
        // further look, since these cases give a size of 0 and `c.size - 1` below would wrap
        // round.
        if (c.expected != DD_OK) {
            palette->Release();
            continue;
        }
        PALETTEENTRY read[256]{};
        ASSERT_EQ(palette->GetEntries(0, 0, c.size, read), DD_OK);
        if (test_platform::Checked(c.lastAsGiven)) {
            EXPECT_EQ(read[c.size - 1].peRed, entries[c.size - 1].peRed);
            EXPECT_EQ(read[c.size - 1].peGreen, entries[c.size - 1].peGreen);
        }
        // Starting at entry 1, a full count runs one too far: for 16 entries it would reach index
        // 16, past the last one, 15.
        ExpectAnswer(palette->GetEntries(0, 1, c.size, read), DDERR_INVALIDPARAMS, Holds::RefusedEverywhere,
                     "past the last entry");
        // Wine takes an entry past the last.
        ExpectAnswer(palette->SetEntries(0, c.size, 1, entries), DDERR_INVALIDPARAMS, Holds::OnOurLayer,
                     "setting past the last entry");
        // Entry 9 goes into slot 2, so reading back red 9 and not 2 shows that the slot was really
        // changed, and that the source pointer is read from its start and not from the slot's
        // index.
        ASSERT_EQ(palette->SetEntries(0, 2, 1, &entries[9]), DD_OK);
        ASSERT_EQ(palette->GetEntries(0, 2, 1, read), DD_OK);
        EXPECT_EQ(read[0].peRed, 9);
        EXPECT_EQ(palette->Release(), 0u);
    }
    // No entries: Wine reads through the null pointer.
    IDirectDrawPalette* palette = nullptr;
    if (test_platform::Called(Holds::OnlyCalledOnOurLayer)) {
        EXPECT_EQ(dd->CreatePalette(DDPCAPS_8BIT, nullptr, &palette, nullptr), DDERR_INVALIDPARAMS);
    }
}

TEST_F(DirectDrawTest, ClipperFollowsOnlyLiveWindows) {
    HWND window = MakeWindow(RECT{0, 0, 50, 50});
    IDirectDrawClipper* clipper = ClipperFor(window);
    HWND got = nullptr;
    ASSERT_EQ(clipper->GetHWnd(&got), DD_OK);
    EXPECT_EQ(got, window);
    DestroyWindow(window);
    // Wine takes a dead window, and following one has brought its X
    // driver down.
    if (test_platform::Called(Holds::OnlyCalledOnOurLayer)) {
        EXPECT_EQ(clipper->SetHWnd(0, window), DDERR_INVALIDPARAMS);
    }
    // The first argument must be 0; with 1 the call is refused although a null window is otherwise
    // accepted.
    EXPECT_EQ(clipper->SetHWnd(1, nullptr), DDERR_INVALIDPARAMS);
    ASSERT_EQ(clipper->SetHWnd(0, nullptr), DD_OK);
    // `got` still holds the old handle from the first query, so finding null proves that the call
    // wrote it.
    ASSERT_EQ(clipper->GetHWnd(&got), DD_OK);
    EXPECT_EQ(got, nullptr);
}

}  // namespace
