/*
 * Binds a clipper to a window and asks the window services for its region on demand. The handle is
 * tested both when set and when used, since the window may be destroyed in between.
 */
#include "ddraw/clipper.h"

#include "user/window_services.h"

namespace plat::ddraw {

HRESULT Clipper::GetHWnd(HWND* hwnd) {
    return Call("IDirectDrawClipper::GetHWnd", Args(hwnd), [&]() -> HRESULT {
        if (!hwnd) return DDERR_INVALIDPARAMS;
        *hwnd = window_;
        return DD_OK;
    });
}

HRESULT Clipper::SetHWnd(DWORD flags, HWND hwnd) {
    return Call("IDirectDrawClipper::SetHWnd", Args(flags, hwnd), [&]() -> HRESULT {
        if (flags != 0) return DDERR_INVALIDPARAMS;
        // Null is accepted and unbinds the clipper.
        if (hwnd && !user::IsLiveWindow(hwnd)) return DDERR_INVALIDPARAMS;
        window_ = hwnd;
        return DD_OK;
    });
}

Region Clipper::VisibleRegion() const {
    if (!window_ || !user::IsLiveWindow(window_)) return Region();
    return user::ClipperRegion(window_);
}

}  // namespace plat::ddraw
