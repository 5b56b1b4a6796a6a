// IDirectDraw: the device. It keeps the cooperative level, makes surfaces,
// clippers and palettes, and sets the virtual screen's mode.
//
// Surfaces do not keep the device alive. When the device goes, its surfaces
// are lost, as on Windows: they give their pixels back and every call but
// AddRef and Release fails with DDERR_SURFACELOST. Clippers and palettes
// stand on their own and keep working.
#pragma once

#include "ddraw/object.h"

#include <vector>

namespace plat::ddraw {

class Surface;

class Device final : public Object<IDirectDraw> {
public:
    Device() : Object("IDirectDraw") {}

    HRESULT CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) override;
    HRESULT CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette, IUnknown* outer) override;
    HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, IUnknown* outer) override;
    HRESULT GetDisplayMode(LPDDSURFACEDESC desc) override;
    HRESULT RestoreDisplayMode() override;
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) override;

    // A surface of this device is going away.
    void Forget(Surface* surface);

private:
    ~Device() override;
    HRESULT NewPrimary(const DDSURFACEDESC& desc, Surface** made);
    HRESULT NewOffScreen(const DDSURFACEDESC& desc, Surface** made);
    void Adopt(Surface* surface);

    DWORD level_ = 0;
    Surface* primary_ = nullptr;
    std::vector<Surface*> surfaces_;
    // A device that changed the mode puts the old one back when it goes.
    bool changedMode_ = false;
};

}  // namespace plat::ddraw
