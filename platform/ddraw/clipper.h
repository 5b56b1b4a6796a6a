// IDirectDrawClipper: bound to a window, it lets a blit write only where that
// window is visible on the screen.
#pragma once

#include "core/region.h"
#include "ddraw/object.h"

namespace plat::ddraw {

class Clipper final : public Object<IDirectDrawClipper> {
public:
    Clipper() : Object("IDirectDrawClipper") {}

    HRESULT GetHWnd(HWND* hwnd) override;
    HRESULT SetHWnd(DWORD flags, HWND hwnd) override;

    // In screen coordinates. Empty without a window, or once the window is
    // gone: a clipper with nothing to follow lets nothing through.
    Region VisibleRegion() const;

private:
    ~Clipper() override = default;

    HWND window_ = nullptr;
};

}  // namespace plat::ddraw
