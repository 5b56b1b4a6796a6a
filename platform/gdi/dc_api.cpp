// Device-context entry points: making and ending contexts, selection, colours
// and modes, and the contexts lent to the window manager and DirectDraw.
#include "gdi/gdi_registry.h"
#include "gdi/gdi_services.h"
#include "gdi/gdi_trace.h"
#include "user/window_services.h"

#include <windows.h>

#include <memory>

using plat::gdi::DeviceContext;
using plat::gdi::GdiRegistry;

namespace plat::gdi {

// These serve GetDC, BeginPaint and IDirectDrawSurface::GetDC, which trace
// themselves.
HDC CreateWindowDC(HWND hwnd) {
    return user::IsLiveWindow(hwnd) ? GdiRegistry::Get().AddDC(std::make_unique<WindowDC>(hwnd)) : nullptr;
}

HDC CreateSurfaceDC(const PixelView& pixels, bool onScreen) {
    return pixels.bits ? GdiRegistry::Get().AddDC(std::make_unique<SurfaceDC>(pixels, onScreen)) : nullptr;
}

bool ReleaseLentDC(HDC dc) {
    GdiRegistry& gdi = GdiRegistry::Get();
    const DeviceContext* context = gdi.FindDC(dc);
    const bool ok = context && context->Lent();
    if (ok) gdi.RemoveDC(dc);
    return ok;
}

}  // namespace plat::gdi

HDC WINAPI CreateCompatibleDC(HDC dc) {
    HDC memory = nullptr;
    GdiRegistry& gdi = GdiRegistry::Get();
    if (!plat::ShouldFail("CreateCompatibleDC") && (!dc || gdi.FindDC(dc))) {
        memory = gdi.AddDC(std::make_unique<plat::gdi::MemoryDC>());
    }
    plat::gdi::Trace("CreateCompatibleDC", memory, dc);
    return memory;
}

BOOL WINAPI DeleteDC(HDC dc) {
    GdiRegistry& gdi = GdiRegistry::Get();
    const DeviceContext* context = plat::ShouldFail("DeleteDC") ? nullptr : gdi.FindDC(dc);
    // Contexts lent by GetDC, BeginPaint or a surface go back the way they came.
    BOOL ok = context && !context->Lent();
    if (ok) gdi.RemoveDC(dc);
    plat::gdi::Trace("DeleteDC", ok, dc);
    return ok;
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    GdiRegistry& gdi = GdiRegistry::Get();
    DeviceContext* context = plat::ShouldFail("SelectObject") ? nullptr : gdi.FindDC(dc);
    HGDIOBJ previous = context ? gdi.Select(*context, object) : nullptr;
    plat::gdi::Trace("SelectObject", previous, dc, object);
    return previous;
}

int WINAPI GetDeviceCaps(HDC dc, int index) {
    int value = 0;
    const DeviceContext* context = plat::ShouldFail("GetDeviceCaps") ? nullptr : GdiRegistry::Get().FindDC(dc);
    plat::gdi::DrawTarget target;
    if (context && context->Target(&target)) {
        switch (index) {
            case HORZRES: value = target.View().width; break;
            case VERTRES: value = target.View().height; break;
            case BITSPIXEL: value = context->BitsPerPixel(); break;
            default: break;
        }
    }
    plat::gdi::Trace("GetDeviceCaps", value, dc, index);
    return value;
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    DeviceContext* context = plat::ShouldFail("SetTextColor") ? nullptr : GdiRegistry::Get().FindDC(dc);
    COLORREF previous = CLR_INVALID;
    if (context) {
        previous = context->state.textColor;
        context->state.textColor = color;
    }
    plat::gdi::Trace("SetTextColor", previous, dc, color);
    return previous;
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
    DeviceContext* context = plat::ShouldFail("SetBkColor") ? nullptr : GdiRegistry::Get().FindDC(dc);
    COLORREF previous = CLR_INVALID;
    if (context) {
        previous = context->state.backgroundColor;
        context->state.backgroundColor = color;
    }
    plat::gdi::Trace("SetBkColor", previous, dc, color);
    return previous;
}

int WINAPI SetBkMode(HDC dc, int mode) {
    DeviceContext* context = plat::ShouldFail("SetBkMode") ? nullptr : GdiRegistry::Get().FindDC(dc);
    int previous = 0;
    if (context && (mode == TRANSPARENT || mode == OPAQUE)) {
        previous = context->state.backgroundMode;
        context->state.backgroundMode = mode;
    }
    plat::gdi::Trace("SetBkMode", previous, dc, mode);
    return previous;
}
