// The DirectDraw device: creation, reference counts, cooperative levels,
// display modes, palettes and injected failures.
#include "ddraw_fixture.h"

#include "core/diagnostics.h"
#include "host/backend.h"
#include "start/host_start.h"

#include <functional>
#include <string>
#include <vector>

namespace {

int LiveDirectDrawObjects() { return plat::testing::CountLiveObjects().directDrawObjects; }

// A host with no display to talk to.
class NoDisplayBackend : public plat::host::Backend {
public:
    const char* Name() const override { return "none"; }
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
    IUnknown* outer = reinterpret_cast<IUnknown*>(&driver);
    IDirectDraw* dd = reinterpret_cast<IDirectDraw*>(&driver);
    EXPECT_EQ(DirectDrawCreate(&driver, &dd, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd, nullptr);
    EXPECT_EQ(DirectDrawCreate(nullptr, &dd, outer), DDERR_INVALIDPARAMS);
    EXPECT_EQ(DirectDrawCreate(nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(LiveDirectDrawObjects(), 0);
}

TEST(DirectDrawCreateTest, FailsWithoutADisplayAndSaysWhy) {
    plat::testing::ResetPlatform();
    plat::StartHost({.backend = std::make_unique<NoDisplayBackend>()});
    IDirectDraw* dd = nullptr;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DDERR_NODIRECTDRAWHW);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("no display in this test"), std::string::npos);
    EXPECT_EQ(dd, nullptr);
    EXPECT_EQ(LiveDirectDrawObjects(), 0);
    plat::testing::ResetPlatform();
}

TEST_F(DirectDrawTest, ObjectsLiveUntilTheirLastReference) {
    ASSERT_TRUE(plat::testing::SetScreenMode(640, 480, 8));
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

    EXPECT_EQ(surface->AddRef(), 2u);
    EXPECT_EQ(surface->Release(), 1u);
    ASSERT_EQ(surface->SetClipper(clipper), DD_OK);
    ASSERT_EQ(surface->SetPalette(palette), DD_OK);
    // The surface holds the other reference on each.
    EXPECT_EQ(clipper->Release(), 1u);
    EXPECT_EQ(palette->Release(), 1u);
    EXPECT_EQ(LiveDirectDrawObjects(), base + 3);

    IDirectDrawClipper* got = nullptr;
    ASSERT_EQ(surface->GetClipper(&got), DD_OK);
    EXPECT_EQ(got, clipper);
    EXPECT_EQ(got->Release(), 1u);

    ASSERT_EQ(surface->SetClipper(nullptr), DD_OK);
    EXPECT_EQ(LiveDirectDrawObjects(), base + 2);
    EXPECT_EQ(surface->GetClipper(&got), DDERR_NOCLIPPERATTACHED);
    EXPECT_EQ(got, nullptr);

    EXPECT_EQ(surface->Release(), 0u);
    EXPECT_EQ(LiveDirectDrawObjects(), base) << "the palette goes with the surface";
}

TEST_F(DirectDrawTest, SurfacesOutlivingTheDeviceAreLostButHarmless) {
    IDirectDrawSurface* primary = Primary();
    IDirectDrawSurface* sprite = OffScreen(8, 8);
    EXPECT_EQ(dd->Release(), 0u);
    dd = nullptr;
    EXPECT_EQ(primary->Blt(nullptr, sprite, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACELOST);
    HDC dc = nullptr;
    EXPECT_EQ(sprite->GetDC(&dc), DDERR_SURFACELOST);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    EXPECT_EQ(sprite->GetSurfaceDesc(&desc), DDERR_SURFACELOST);
    EXPECT_EQ(sprite->AddRef(), 2u);
    EXPECT_EQ(sprite->Release(), 1u);
}

TEST_F(DirectDrawTest, QueryInterfaceAnswersOnlyIUnknown) {
    const GUID unknown{0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    const GUID other{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    void* object = &object;
    EXPECT_EQ(dd->QueryInterface(other, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(dd->QueryInterface(unknown, &object), S_OK);
    EXPECT_EQ(object, static_cast<IUnknown*>(dd));
    EXPECT_EQ(dd->Release(), 1u);
    EXPECT_EQ(dd->QueryInterface(unknown, nullptr), E_POINTER);
}

TEST_F(DirectDrawTest, CooperativeLevels) {
    HWND live = MakeWindow(RECT{0, 0, 100, 100});
    HWND gone = MakeWindow(RECT{0, 0, 100, 100});
    DestroyWindow(gone);
    struct Case {
        const char* what;
        HWND hwnd;
        DWORD flags;
        HRESULT expected;
    };
    const Case cases[] = {
        {"normal, no window", nullptr, DDSCL_NORMAL, DD_OK},
        {"normal, a window", live, DDSCL_NORMAL, DD_OK},
        {"normal, a destroyed window", gone, DDSCL_NORMAL, DDERR_INVALIDPARAMS},
        {"exclusive full screen", live, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DD_OK},
        {"exclusive full screen, extras", live, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT, DD_OK},
        {"exclusive without a window", nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
        {"exclusive alone", live, DDSCL_EXCLUSIVE, DDERR_INVALIDPARAMS},
        {"full screen alone", live, DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
        {"normal and exclusive", live, DDSCL_NORMAL | DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN, DDERR_INVALIDPARAMS},
        {"no flags", live, 0, DDERR_INVALIDPARAMS},
    };
    for (const Case& c : cases) EXPECT_EQ(dd->SetCooperativeLevel(c.hwnd, c.flags), c.expected) << c.what;
}

TEST(DirectDrawLevelTest, SurfacesNeedACooperativeLevel) {
    plat::testing::ResetPlatform();
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface* surface = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DDERR_NOCOOPERATIVELEVELSET);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(dd->Release(), 0u);
}

TEST_F(DirectDrawTest, GetDisplayModeDescribesEachDepth) {
    struct Case {
        int width, height, bits;
        DWORD flags, bitCount, redMask;
        LONG pitch;
    };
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
        ASSERT_TRUE(plat::testing::SetScreenMode(c.width, c.height, c.bits));
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        ASSERT_EQ(dd->GetDisplayMode(&desc), DD_OK);
        EXPECT_EQ(desc.dwFlags, static_cast<DWORD>(DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT));
        EXPECT_EQ(desc.dwWidth, static_cast<DWORD>(c.width));
        EXPECT_EQ(desc.dwHeight, static_cast<DWORD>(c.height));
        EXPECT_EQ(desc.lPitch, c.pitch);
        EXPECT_EQ(desc.ddpfPixelFormat.dwSize, sizeof(DDPIXELFORMAT));
        EXPECT_EQ(desc.ddpfPixelFormat.dwFlags, c.flags);
        EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, c.bitCount);
        EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, c.redMask);
    }
    DDSURFACEDESC wrong{};
    wrong.dwSize = sizeof wrong - 4;
    EXPECT_EQ(dd->GetDisplayMode(&wrong), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->GetDisplayMode(nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(DirectDrawTest, DisplayModeChangesAndIsRestored) {
    plat::VirtualScreen& screen = plat::VirtualScreen::Get();
    ASSERT_EQ(dd->SetDisplayMode(800, 600, 8), DD_OK);
    EXPECT_EQ(screen.Width(), 800);
    EXPECT_EQ(screen.BitsPerPixel(), 8);
    EXPECT_EQ(dd->SetDisplayMode(800, 600, 12), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->SetDisplayMode(0, 600, 8), DDERR_INVALIDPARAMS);
    EXPECT_EQ(screen.Width(), 800) << "a refused mode changes nothing";

    ASSERT_EQ(dd->RestoreDisplayMode(), DD_OK);
    const int restoredWidth = screen.Width();
    ASSERT_EQ(dd->SetDisplayMode(320, 200, 8), DD_OK);
    EXPECT_EQ(dd->Release(), 0u);
    dd = nullptr;
    EXPECT_EQ(screen.Width(), restoredWidth) << "the device puts back the mode it changed";
}

TEST_F(DirectDrawTest, CreatePaletteTakesSixteenOrAllEntries) {
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) entries[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), 7, 0};
    struct Case {
        DWORD flags;
        HRESULT expected;
        DWORD size;
    };
    const Case cases[] = {
        {DDPCAPS_4BIT, DD_OK, 16},
        {DDPCAPS_8BIT, DD_OK, 256},
        {DDPCAPS_8BIT | DDPCAPS_ALLOW256, DD_OK, 256},
        {DDPCAPS_4BIT | DDPCAPS_8BIT, DDERR_INVALIDPARAMS, 0},
        {DDPCAPS_4BIT | DDPCAPS_ALLOW256, DDERR_INVALIDPARAMS, 0},
        {0, DDERR_INVALIDPARAMS, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        IDirectDrawPalette* palette = nullptr;
        ASSERT_EQ(dd->CreatePalette(c.flags, entries, &palette, nullptr), c.expected);
        if (c.expected != DD_OK) {
            EXPECT_EQ(palette, nullptr);
            continue;
        }
        PALETTEENTRY read[256]{};
        ASSERT_EQ(palette->GetEntries(0, 0, c.size, read), DD_OK);
        EXPECT_EQ(read[c.size - 1].peRed, entries[c.size - 1].peRed);
        EXPECT_EQ(read[c.size - 1].peGreen, entries[c.size - 1].peGreen);
        EXPECT_EQ(palette->GetEntries(0, 1, c.size, read), DDERR_INVALIDPARAMS) << "past the last entry";
        EXPECT_EQ(palette->SetEntries(0, c.size, 1, entries), DDERR_INVALIDPARAMS);
        ASSERT_EQ(palette->SetEntries(0, 2, 1, &entries[9]), DD_OK);
        ASSERT_EQ(palette->GetEntries(0, 2, 1, read), DD_OK);
        EXPECT_EQ(read[0].peRed, 9);
        EXPECT_EQ(palette->Release(), 0u);
    }
    IDirectDrawPalette* palette = nullptr;
    EXPECT_EQ(dd->CreatePalette(DDPCAPS_8BIT, nullptr, &palette, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(DirectDrawTest, ClipperFollowsOnlyLiveWindows) {
    HWND window = MakeWindow(RECT{0, 0, 50, 50});
    IDirectDrawClipper* clipper = ClipperFor(window);
    HWND got = nullptr;
    ASSERT_EQ(clipper->GetHWnd(&got), DD_OK);
    EXPECT_EQ(got, window);
    DestroyWindow(window);
    EXPECT_EQ(clipper->SetHWnd(0, window), DDERR_INVALIDPARAMS);
    EXPECT_EQ(clipper->SetHWnd(1, nullptr), DDERR_INVALIDPARAMS);
    ASSERT_EQ(clipper->SetHWnd(0, nullptr), DD_OK);
    ASSERT_EQ(clipper->GetHWnd(&got), DD_OK);
    EXPECT_EQ(got, nullptr);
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
    const int live = LiveDirectDrawObjects();
    for (const auto& [name, call] : calls) {
        plat::testing::FailNthCall(name, 1);
        EXPECT_EQ(call(), DDERR_GENERIC) << name;
    }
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
    RECT inverted{4, 4, 0, 0};
    const HRESULT result = sprite->Blt(&inverted, sprite, nullptr, DDBLT_WAIT, nullptr);
    plat::SetTraceSink(nullptr);
    EXPECT_EQ(result, DDERR_INVALIDRECT);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("IDirectDrawSurface::Blt({4, 4, 0, 0}, 0x", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find(", NULL, 16777216, NULL) = 0x88760096"), std::string::npos) << lines.back();
}

}  // namespace
