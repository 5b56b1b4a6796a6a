// The DirectDraw device wrapper: device, cooperative level, palette, primary
// surface, back buffer and the clipper bound to the frame window.
#pragma once

#include <windows.h>

#include <ddraw.h>

#include "display/surface.h"

// Calls go in the order Init, SetCooperativeLevel, CreateSurfaces: the later two use the device
// without a null check, and the surfaces depend on the flags and palette set before them. Copying
// is deleted because the object owns its COM pointers.
class Display {
public:
    Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    virtual ~Display();

    bool Init(HWND frameWindow);
    bool SetCooperativeLevel(DWORD flags);
    bool CreateSurfaces();
    void ReleaseSurfaces();
    void Release();
    bool SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel);
    bool RestoreDisplayMode();

    bool SetupPalette();
    void ReleasePalette();
    bool SetupClipper();
    void ReleaseClipper();

    // This pointer and the next two are lent without an added reference, so callers must not
    // release them.
    LPDIRECTDRAW GetDirectDraw() const { return directDraw; }
    LPDIRECTDRAWCLIPPER GetClipper() const { return clipper; }
    LPDIRECTDRAWPALETTE GetPalette() const { return palette; }
    const PALETTEENTRY* GetPaletteEntries() const { return paletteEntries; }
    Surface& GetPrimary() { return primary; }
    Surface& GetBack() { return backBuffer; }

private:
    bool CreatePaletteFor(int bitsPerPixel);

    LPDIRECTDRAW directDraw;
    LPDIRECTDRAWCLIPPER clipper;
    LPDIRECTDRAWPALETTE palette;
    PALETTEENTRY paletteEntries[256];
    HWND window;
    DWORD coopFlags;
    // The destructor empties both surfaces before it releases the device, so their own
    // destructors, which run later, find nothing to release.
    Surface primary;
    Surface backBuffer;
};

extern Display g_display;

Display* GetDisplay();
Surface& Primary();
Surface& BackBuffer();
