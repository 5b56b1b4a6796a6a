// IDirectDrawPalette: 16 or 256 colours. Attached to the primary surface of a
// palettised mode, it decides the colours of the screen.
#pragma once

#include "core/pixels.h"
#include "ddraw/object.h"

namespace plat::ddraw {

class Palette final : public Object<IDirectDrawPalette> {
public:
    // Entries as DDPCAPS_4BIT (16) or DDPCAPS_8BIT (256) gives them.
    Palette(int size, const PALETTEENTRY* entries);

    HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, LPPALETTEENTRY entries) override;
    HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, LPPALETTEENTRY entries) override;

    int Size() const { return size_; }
    const ColorTable& Colors() const { return colors_; }

    // Primary surfaces that show this palette; while there are any, its
    // colours are the screen's.
    void ShowOnScreen();
    void HideFromScreen();

private:
    ~Palette() override = default;
    void CopyToScreen() const;

    int size_;
    ColorTable colors_;
    int screens_ = 0;
};

}  // namespace plat::ddraw
