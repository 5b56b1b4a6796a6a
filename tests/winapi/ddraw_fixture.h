// Set-up shared by the DirectDraw tests: a fresh start on a screen of 32
// bits (640 x 480 where the mode can be changed: under Wine on a private X
// server it cannot, and the desktop's larger mode serves), a device at the
// normal level, and helpers that make surfaces
// and windows and read back, through the primary's device context, what
// reached the screen.
#pragma once

#include "test_platform.h"

#include <ddraw.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

class DirectDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_platform::StartFresh());
        liveAtStart_ = test_platform::LiveDirectDrawObjects();
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
        const HRESULT mode = dd->SetDisplayMode(640, 480, 32);
        if (test_platform::OnOurLayer()) {
            ASSERT_EQ(mode, DD_OK);
        }
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        ASSERT_EQ(dd->GetDisplayMode(&desc), DD_OK);
        screenWidth = static_cast<int>(desc.dwWidth);
        screenHeight = static_cast<int>(desc.dwHeight);
        if (desc.ddpfPixelFormat.dwRGBBitCount != 32 || screenWidth < 640 || screenHeight < 480) {
            GTEST_SKIP() << "needs a screen of 32 bits, at least 640 x 480";
        }
    }

    void TearDown() override {
        if (IsSkipped()) return;
        for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) (*it)->Release();
        if (dd) dd->Release();  // which puts the display mode back
        // After the device, which may hold one of them at the exclusive level.
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) DestroyWindow(*it);
        EXPECT_EQ(test_platform::LiveDirectDrawObjects(), liveAtStart_) << "DirectDraw objects left alive";
    }

    // Changes the display mode, and gives the primary surface made afresh
    // for it (surfaces of the old mode are lost on Windows). On a palettised
    // screen the primary shows each index as that much red, so that
    // ScreenPixel reads indices back; an implementation that offers no such
    // mode gives null, and our layer offers every one the tests ask for.
    IDirectDrawSurface* PrimaryInMode(int width, int height, int bits) {
        if (primary_) {
            Forget(primary_);
            primary_->Release();
            primary_ = nullptr;
        }
        const HRESULT changed = dd->SetDisplayMode(width, height, bits);
        if (test_platform::OnOurLayer()) {
            EXPECT_EQ(changed, DD_OK);
        }
        if (changed != DD_OK) return nullptr;
        IDirectDrawSurface* primary = Primary();
        if (bits <= 8) {
            PALETTEENTRY entries[256]{};
            for (int i = 0; i < 256; ++i) entries[i] = PALETTEENTRY{BYTE(i), 0, 0, 0};
            IDirectDrawPalette* reading = nullptr;
            EXPECT_EQ(dd->CreatePalette(bits == 4 ? DDPCAPS_4BIT : DDPCAPS_8BIT, entries, &reading, nullptr), DD_OK);
            EXPECT_EQ(primary->SetPalette(Keep(reading)), DD_OK);
        }
        return primary;
    }

    // Released at the end of the test, before the device.
    template <typename Object>
    Object* Keep(Object* object) {
        if (object) owned_.push_back(object);
        return object;
    }

    // The one primary surface the fixture keeps, made on first use.
    IDirectDrawSurface* Primary() {
        if (primary_) return primary_;
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        IDirectDrawSurface* surface = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);
        primary_ = Keep(surface);
        return primary_;
    }

    IDirectDrawSurface* OffScreen(int width, int height) {
        DDSURFACEDESC desc = OffScreenDesc(width, height);
        IDirectDrawSurface* surface = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return Keep(surface);
    }

    static DDSURFACEDESC OffScreenDesc(int width, int height) {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        desc.dwWidth = static_cast<DWORD>(width);
        desc.dwHeight = static_cast<DWORD>(height);
        return desc;
    }

    // A flipping chain of `backBuffers` with `window` at the exclusive level:
    // its front surface, for the test to release (null when refused).
    IDirectDrawSurface* FlippingChain(HWND window, DWORD backBuffers) {
        EXPECT_EQ(dd->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        desc.dwBackBufferCount = backBuffers;
        IDirectDrawSurface* front = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &front, nullptr), DD_OK);
        return front;
    }

    IDirectDrawClipper* ClipperFor(HWND window) {
        IDirectDrawClipper* clipper = nullptr;
        EXPECT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
        EXPECT_EQ(clipper->SetHWnd(0, window), DD_OK);
        return Keep(clipper);
    }

    // Where a window takes the exclusive level. Under Wine on a private X
    // server with no window manager, a second window taking it in one run
    // brings the X driver down: those rows and tests run on our layer.
    static constexpr test_platform::Holds kExclusiveLevel = test_platform::Holds::OnlyCalledOnOurLayer;

    // Checks a DirectDraw answer as its row says it holds.
    static void ExpectAnswer(HRESULT got, HRESULT expected, test_platform::Holds holds, const char* what) {
        if (test_platform::Checked(holds)) {
            EXPECT_EQ(got, expected) << what;
        } else if (holds == test_platform::Holds::RefusedEverywhere) {
            EXPECT_TRUE(FAILED(got)) << what << ": refused";
        }
    }

    static HRESULT Fill(IDirectDrawSurface* surface, RECT rect, DWORD pixel) {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = pixel;
        return surface->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }

    // Where ScreenColour reads from when the test made its own primary (the
    // front of a flipping chain).
    void ReadScreenFrom(IDirectDrawSurface* primary) { screen_ = primary; }

    // The colour on the screen at (x, y), through the primary's device context.
    COLORREF ScreenColour(int x, int y) {
        IDirectDrawSurface* screen = screen_ ? screen_ : Primary();
        HDC dc = nullptr;
        if (screen->GetDC(&dc) != DD_OK) {
            ADD_FAILURE() << "the primary lends no device context";
            return CLR_INVALID;
        }
        const COLORREF colour = GetPixel(dc, x, y);
        EXPECT_EQ(screen->ReleaseDC(dc), DD_OK);
        return colour;
    }

    // The pixel value on the screen at (x, y): 0xRRGGBB on a direct-colour
    // screen, the index on a palettised one made by PrimaryInMode.
    uint32_t ScreenPixel(int x, int y) {
        DDPIXELFORMAT format{};
        format.dwSize = sizeof format;
        EXPECT_EQ((screen_ ? screen_ : Primary())->GetPixelFormat(&format), DD_OK);
        const COLORREF c = ScreenColour(x, y);
        if (format.dwFlags & (DDPF_PALETTEINDEXED8 | DDPF_PALETTEINDEXED4)) return GetRValue(c);
        return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
    }

    // A visible pop-up window at `rect`, in screen coordinates, destroyed at
    // the end of the test.
    HWND MakeWindow(const RECT& rect, DWORD style = WS_POPUP | WS_VISIBLE) {
        static const char kClass[] = "DirectDrawTestWin";
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassExA(&wc);  // a second registration in the same test fails harmlessly
        HWND hwnd = CreateWindowExA(0, kClass, "", style, rect.left, rect.top, rect.right - rect.left,
                                    rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(hwnd, nullptr);
        if (hwnd) windows_.push_back(hwnd);
        return hwnd;
    }

    IDirectDraw* dd = nullptr;
    int screenWidth = 0, screenHeight = 0;  // the mode the test starts in

private:
    void Forget(IUnknown* object) {
        for (auto it = owned_.begin(); it != owned_.end(); ++it) {
            if (*it == object) {
                owned_.erase(it);
                return;
            }
        }
    }

    std::vector<IUnknown*> owned_;
    std::vector<HWND> windows_;
    IDirectDrawSurface* primary_ = nullptr;
    IDirectDrawSurface* screen_ = nullptr;
    int liveAtStart_ = 0;
};
