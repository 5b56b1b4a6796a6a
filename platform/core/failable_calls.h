// The entry points of the layer a test can fail, by the names CORVANEL_FAIL
// and FailNthCall take. plat::Call takes its name as a FailableName, which
// only a listed name makes, so an entry point cannot be failable unlisted.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace plat {

inline constexpr auto kFailableCalls = std::to_array<std::string_view>({
    // The window system.
    "BeginPaint",
    "CreateWindowExA",
    "DestroyWindow",
    "GetClassInfoExA",
    "GetDC",
    "GetMessageA",
    "InvalidateRect",
    "KillTimer",
    "LoadCursorA",
    "LoadIconA",
    "MessageBoxA",
    "PostMessageA",
    "RegisterClassExA",
    "SetFocus",
    "SetTimer",
    "SetWindowLongPtrA",
    "UnregisterClassA",
    "UpdateWindow",
    // GDI.
    "BitBlt",
    "CreateCompatibleBitmap",
    "CreateCompatibleDC",
    "CreatePen",
    "CreateSolidBrush",
    "DeleteDC",
    "DeleteObject",
    "FillRect",
    "GetDeviceCaps",
    "GetObjectA",
    "GetPixel",
    "GetStockObject",
    "GetTextExtentPoint32A",
    "LoadImageA",
    "Rectangle",
    "SelectObject",
    "SetBkColor",
    "SetBkMode",
    "SetPixel",
    "SetTextColor",
    "TextOutA",
    // DirectDraw.
    "DirectDrawCreate",
    "IDirectDraw::CreateClipper",
    "IDirectDraw::CreatePalette",
    "IDirectDraw::CreateSurface",
    "IDirectDraw::GetDisplayMode",
    "IDirectDraw::RestoreDisplayMode",
    "IDirectDraw::SetCooperativeLevel",
    "IDirectDraw::SetDisplayMode",
    "IDirectDrawClipper::GetHWnd",
    "IDirectDrawClipper::SetHWnd",
    "IDirectDrawPalette::GetEntries",
    "IDirectDrawPalette::SetEntries",
    "IDirectDrawSurface::Blt",
    "IDirectDrawSurface::Flip",
    "IDirectDrawSurface::GetAttachedSurface",
    "IDirectDrawSurface::GetClipper",
    "IDirectDrawSurface::GetColorKey",
    "IDirectDrawSurface::GetDC",
    "IDirectDrawSurface::GetPalette",
    "IDirectDrawSurface::GetPixelFormat",
    "IDirectDrawSurface::GetSurfaceDesc",
    "IDirectDrawSurface::ReleaseDC",
    "IDirectDrawSurface::SetClipper",
    "IDirectDrawSurface::SetColorKey",
    "IDirectDrawSurface::SetPalette",
});

constexpr bool IsFailableCall(std::string_view name) {
    return std::find(kFailableCalls.begin(), kFailableCalls.end(), name) != kFailableCalls.end();
}

// A failable entry point's name, checked against the list as it is compiled:
// a name missing from it makes the build stop at the entry point.
class FailableName {
public:
    consteval FailableName(const char* name) : name_(name) {  // NOLINT: made from a literal at each entry point
        if (!IsFailableCall(name)) throw "an entry point plat::Call runs must be listed in kFailableCalls";
    }
    const char* c_str() const { return name_; }

private:
    const char* name_;
};

// The three listed names nearest `name` in edit distance, best first. Case
// is ignored, and a DirectDraw method is as near as its own name is.
std::vector<std::string_view> NearestFailableCalls(std::string_view name);

}  // namespace plat
