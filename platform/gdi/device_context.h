// Device contexts: what is selected into them, their colours and modes, and
// the three places they draw (a window on the screen, a DirectDraw surface's
// pixels, a memory bitmap).
#pragma once

#include "gdi/draw_target.h"

#include <windows.h>

#include <cstdint>

namespace plat::gdi {

struct DcState {
    uintptr_t pen = 0;
    uintptr_t brush = 0;
    uintptr_t font = 0;
    uintptr_t bitmap = 0;  // memory DCs only
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF backgroundColor = RGB(255, 255, 255);
    int backgroundMode = OPAQUE;
};

class DeviceContext {
public:
    enum class Kind { Window, Surface, Memory };

    virtual ~DeviceContext() = default;
    virtual Kind GetKind() const = 0;
    // Where drawing goes now; false when there is nowhere to draw (the
    // window died, no pixels).
    virtual bool Target(DrawTarget* target) const = 0;
    // The depth reported to the program, which may differ from the storage.
    virtual int BitsPerPixel() const = 0;
    // Lent contexts end with ReleaseLentDC, memory contexts with DeleteDC.
    bool Lent() const { return GetKind() != Kind::Memory; }

    DcState state;
};

class WindowDC final : public DeviceContext {
public:
    explicit WindowDC(HWND hwnd) : hwnd_(hwnd) {}
    Kind GetKind() const override { return Kind::Window; }
    bool Target(DrawTarget* target) const override;
    int BitsPerPixel() const override;

private:
    HWND hwnd_;
};

class SurfaceDC final : public DeviceContext {
public:
    SurfaceDC(const PixelView& pixels, bool onScreen) : pixels_(pixels), onScreen_(onScreen) {}
    Kind GetKind() const override { return Kind::Surface; }
    bool Target(DrawTarget* target) const override;
    int BitsPerPixel() const override;

private:
    PixelView pixels_;
    bool onScreen_;
};

class MemoryDC final : public DeviceContext {
public:
    Kind GetKind() const override { return Kind::Memory; }
    bool Target(DrawTarget* target) const override;
    int BitsPerPixel() const override { return 32; }
};

}  // namespace plat::gdi
