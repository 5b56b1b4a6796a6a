// Set-up shared by the DirectDraw tests: a fresh platform on a 640 x 480
// screen, a device at the normal level, and helpers that make surfaces and
// windows and read back what reached the screen.
#pragma once

#include "core/pixels.h"
#include "core/region.h"
#include "core/virtual_screen.h"

#include <corvanel/platform_test.h>
#include <ddraw.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

class DirectDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::testing::ResetPlatform();
        ASSERT_TRUE(plat::testing::SetScreenMode(640, 480, 32));
        liveAtStart_ = plat::testing::CountLiveObjects().directDrawObjects;
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    }

    void TearDown() override {
        for (auto it = owned_.rbegin(); it != owned_.rend(); ++it) (*it)->Release();
        if (dd) dd->Release();
        EXPECT_EQ(plat::testing::CountLiveObjects().directDrawObjects, liveAtStart_)
            << "DirectDraw objects left alive";
    }

    // Released at the end of the test, before the device.
    template <typename Object>
    Object* Keep(Object* object) {
        if (object) owned_.push_back(object);
        return object;
    }

    IDirectDrawSurface* Primary() {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        IDirectDrawSurface* surface = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &surface, nullptr), DD_OK);
        return Keep(surface);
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

    IDirectDrawClipper* ClipperFor(HWND window) {
        IDirectDrawClipper* clipper = nullptr;
        EXPECT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
        EXPECT_EQ(clipper->SetHWnd(0, window), DD_OK);
        return Keep(clipper);
    }

    static HRESULT Fill(IDirectDrawSurface* surface, RECT rect, DWORD pixel) {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = pixel;
        return surface->Blt(&rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }

    static uint32_t ScreenPixel(int x, int y) {
        return plat::ReadPixel(plat::VirtualScreen::Get().View(), x, y);
    }

    // A visible pop-up window at `rect`, in screen coordinates.
    static HWND MakeWindow(const RECT& rect, DWORD style = WS_POPUP | WS_VISIBLE) {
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
        return hwnd;
    }

    IDirectDraw* dd = nullptr;

private:
    std::vector<IUnknown*> owned_;
    int liveAtStart_ = 0;
};
