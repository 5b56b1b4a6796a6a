/*
 * Keeps a palette's colours and copies them to the virtual screen while at least one primary
 * surface shows it. ShowOnScreen and HideFromScreen must be called in pairs, since they only count
 * those surfaces.
 */
#include "ddraw/palette.h"

#include "core/virtual_screen.h"

#include <array>

namespace plat::ddraw {

Palette::Palette(int size, const PALETTEENTRY* entries) : Object("IDirectDrawPalette"), size_(size) {
    colors_.Assign(size, entries);
}

HRESULT Palette::GetEntries(DWORD flags, DWORD base, DWORD count, LPPALETTEENTRY entries) {
    return Call("IDirectDrawPalette::GetEntries", Args(flags, base, count, entries), [&]() -> HRESULT {
        const DWORD size = static_cast<DWORD>(size_);
        // Testing base first keeps size - base from wrapping. With 256 entries, base 250 and count
        // 10 fail because only 6 remain.
        if (flags != 0 || !entries || base > size || count > size - base) return DDERR_INVALIDPARAMS;
        for (DWORD i = 0; i < count; ++i) entries[i] = colors_.Entry(static_cast<int>(base + i));
        return DD_OK;
    });
}

HRESULT Palette::SetEntries(DWORD flags, DWORD start, DWORD count, LPPALETTEENTRY entries) {
    return Call("IDirectDrawPalette::SetEntries", Args(flags, start, count, entries), [&]() -> HRESULT {
        const DWORD size = static_cast<DWORD>(size_);
        if (flags != 0 || !entries || start > size || count > size - start) return DDERR_INVALIDPARAMS;
        // Assign takes the table from its first entry, so the new range is merged into a full
        // copy.
        std::array<PALETTEENTRY, 256> all = colors_.Entries();
        for (DWORD i = 0; i < count; ++i) all[start + i] = entries[i];
        colors_.Assign(size_, all.data());
        if (screens_ > 0) CopyToScreen();
        return DD_OK;
    });
}

void Palette::ShowOnScreen() {
    ++screens_;
    CopyToScreen();
}

void Palette::HideFromScreen() { --screens_; }

void Palette::CopyToScreen() const {
    VirtualScreen& screen = VirtualScreen::Get();
    // After a switch to direct colour there is no screen palette to set.
    if (!screen.Palettised()) return;
    screen.Colors().Assign(size_, colors_.Entries().data());
    // Every pixel may look different under new colours, so the whole screen is marked.
    screen.MarkDirty(screen.Bounds());
}

}  // namespace plat::ddraw
