// IDirectDrawSurface: the primary surface (the virtual screen itself), the
// back buffers of a flipping chain, and off-screen plain surfaces, all in the
// display's pixel format.
#pragma once

#include "core/pixels.h"
#include "ddraw/blit.h"
#include "ddraw/object.h"
#include "ddraw/surface_pixels.h"

#include <optional>
#include <vector>

namespace plat::ddraw {

class Device;
class Clipper;
class Palette;

class Surface final : public Object<IDirectDrawSurface> {
public:
    enum class Kind { Primary, BackBuffer, OffScreen };

    // A primary has no storage of its own; `depth` is then ignored.
    Surface(Device* device, Kind kind, DWORD caps, int depth, PixelStorage storage);

    HRESULT Blt(LPRECT destRect, LPDIRECTDRAWSURFACE source, LPRECT sourceRect, DWORD flags,
                LPDDBLTFX effects) override;
    HRESULT Flip(LPDIRECTDRAWSURFACE target, DWORD flags) override;
    HRESULT GetAttachedSurface(LPDDSCAPS caps, LPDIRECTDRAWSURFACE* attached) override;
    HRESULT GetClipper(LPDIRECTDRAWCLIPPER* clipper) override;
    HRESULT GetColorKey(DWORD flags, LPDDCOLORKEY key) override;
    HRESULT GetDC(HDC* dc) override;
    HRESULT GetPalette(LPDIRECTDRAWPALETTE* palette) override;
    HRESULT GetPixelFormat(LPDDPIXELFORMAT format) override;
    HRESULT GetSurfaceDesc(LPDDSURFACEDESC desc) override;
    HRESULT ReleaseDC(HDC dc) override;
    HRESULT SetClipper(LPDIRECTDRAWCLIPPER clipper) override;
    HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) override;
    HRESULT SetPalette(LPDIRECTDRAWPALETTE palette) override;

    // Makes this primary the front of a flipping chain; it takes over the
    // references, and each back buffer leads to the next.
    void TakeBackBuffers(std::vector<Surface*> backBuffers);
    // Null removes the key.
    void StoreSourceKey(const DDCOLORKEY* key);
    // The device is gone: the pixels go too, and the surface is lost.
    void LoseDevice();

private:
    ~Surface() override;

    bool Lost() const { return device_ == nullptr; }
    bool IsPrimary() const { return kind_ == Kind::Primary; }
    int Depth() const;
    const ColorTable* StoredColors() const;
    // Every read and every write of the pixels goes through one of these:
    // writing forgets what keyed blits from this surface remembered.
    PixelView ReadPixels() const;
    PixelView WritePixels();

    HRESULT Blit(LPRECT destRect, Surface* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX effects);
    // Where a blit to `target` may write. Without a clipper the target must
    // lie within the surface.
    HRESULT WritablePieces(const RECT& target, const PixelView& pixels, std::vector<RECT>* pieces) const;
    void Written(const std::vector<RECT>& pieces) const;
    HRESULT FlipWith(Surface* back);
    void DetachPalette();

    Device* device_;
    const Kind kind_;
    const DWORD caps_;
    const int depth_;
    SurfacePixels pixels_;  // empty for a primary
    std::optional<KeyRange> sourceKey_;
    Clipper* clipper_ = nullptr;
    Palette* palette_ = nullptr;
    HDC lentDc_ = nullptr;
    // The front of a flipping chain owns its back buffers.
    std::vector<Surface*> backBuffers_;
    Surface* nextInChain_ = nullptr;
};

}  // namespace plat::ddraw
