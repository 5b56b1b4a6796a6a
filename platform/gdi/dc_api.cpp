// Device-context entry points: making and ending contexts, selection, colours
// and modes, and the contexts lent to the window manager and DirectDraw.
#include "core/api_call.h"
#include "gdi/gdi_registry.h"
#include "gdi/gdi_services.h"
#include "user/window_services.h"

#include <windows.h>

#include <memory>
#include <utility>

using plat::gdi::DeviceContext;
using plat::gdi::GdiRegistry;

namespace plat::gdi {

// These serve GetDC, BeginPaint and IDirectDrawSurface::GetDC, which trace
// themselves.
HDC CreateWindowDC(HWND hwnd) {
    // A window that is no longer live gets a null handle; otherwise the registry takes ownership
    // of the new context.
    return user::IsLiveWindow(hwnd) ? GdiRegistry::Get().AddDC(std::make_unique<WindowDC>(hwnd)) : nullptr;
}

HDC CreateSurfaceDC(const PixelView& pixels, bool onScreen) {
    return pixels.bits ? GdiRegistry::Get().AddDC(std::make_unique<SurfaceDC>(pixels, onScreen)) : nullptr;
}

// The counterpart of DeleteDC: it removes only contexts marked as lent and answers false for
// unknown handles and for those made by CreateCompatibleDC that aren't lent.
bool ReleaseLentDC(HDC dc) {
    GdiRegistry& gdi = GdiRegistry::Get();
    const DeviceContext* context = gdi.FindDC(dc);
    const bool ok = context && context->Lent();
    if (ok) gdi.RemoveDC(dc);
    return ok;
}

}  // namespace plat::gdi

HDC WINAPI CreateCompatibleDC(HDC dc) {
    return plat::Call("CreateCompatibleDC", HDC{}, plat::Args(dc), [&]() -> HDC {
        GdiRegistry& gdi = GdiRegistry::Get();
        // The handle is merely checked. Null is accepted, and the new memory context takes nothing
        // from the one named here.
        if (dc && !gdi.FindDC(dc)) return nullptr;
        return gdi.AddDC(std::make_unique<plat::gdi::MemoryDC>());
    });
}

BOOL WINAPI DeleteDC(HDC dc) {
    return plat::Call("DeleteDC", FALSE, plat::Args(dc), [&] {
        GdiRegistry& gdi = GdiRegistry::Get();
        const DeviceContext* context = gdi.FindDC(dc);
        // Contexts lent by GetDC, BeginPaint or a surface go back the way they came.
        const bool ok = context && !context->Lent();
        // A refused context stays registered, so whoever borrowed it can still release it
        // properly.
        if (ok) gdi.RemoveDC(dc);
        return ok;
    });
}

HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    return plat::Call("SelectObject", HGDIOBJ{}, plat::Args(dc, object), [&]() -> HGDIOBJ {
        GdiRegistry& gdi = GdiRegistry::Get();
        DeviceContext* context = gdi.FindDC(dc);
        return context ? gdi.Select(*context, object) : nullptr;
    });
}

int WINAPI GetDeviceCaps(HDC dc, int index) {
    return plat::Call("GetDeviceCaps", 0, plat::Args(dc, index), [&] {
        const DeviceContext* context = GdiRegistry::Get().FindDC(dc);
        plat::gdi::DrawTarget target;
        // An unknown handle, a context without a target and an index not handled below all answer
        // 0, so callers can't tell them apart.
        if (!context || !context->Target(&target)) return 0;
        switch (index) {
            case HORZRES:
                return target.View().width;
            case VERTRES:
                return target.View().height;
            case BITSPIXEL:
                return context->BitsPerPixel();
            default:
                return 0;
        }
    });
}

namespace {

// SetTextColor, SetBkColor and SetBkMode: one setting of the context
// replaced, the old value answered.
template <typename Value>
Value ReplaceSetting(plat::FailableName function, Value failure, HDC dc, Value value,
                     Value plat::gdi::DcState::*setting, bool valid = true) {
    // The member pointer picks the field, so the three setters share the lookup and the failure
    // path. With `valid` false the call is still traced, but the setting stays as it was.
    return plat::Call(function, failure, plat::Args(dc, value), [&] {
        DeviceContext* context = GdiRegistry::Get().FindDC(dc);
        if (!context || !valid) return failure;
        // Stores the new value and returns the old one in a single step: switching an OPAQUE
        // context to TRANSPARENT answers OPAQUE, which the caller can pass back later to restore
        // it.
        return std::exchange(context->state.*setting, value);
    });
}

}  // namespace

// Failure is CLR_INVALID rather than 0, because 0 is black and may well be the previous colour.
COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    return ReplaceSetting("SetTextColor", CLR_INVALID, dc, color, &plat::gdi::DcState::textColor);
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
    return ReplaceSetting("SetBkColor", CLR_INVALID, dc, color, &plat::gdi::DcState::backgroundColor);
}

// Zero can stand for failure here since it is neither TRANSPARENT nor OPAQUE, the two modes that
// are let through.
int WINAPI SetBkMode(HDC dc, int mode) {
    return ReplaceSetting("SetBkMode", 0, dc, mode, &plat::gdi::DcState::backgroundMode,
                          mode == TRANSPARENT || mode == OPAQUE);
}
