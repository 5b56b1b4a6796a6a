// Display: bring-up in the order the frame window asks for it, and release.
#include "display/display.h"

#include "display/palette_rules.h"

// Brings up DirectDraw for one window and holds the device, palette, clipper, primary surface and
// back buffer until release. Init must succeed before the other setup calls, which use the device
// without testing it. SetCooperativeLevel stores the flags that CreateSurfaces later reads to
// choose between a flipping chain and two separate surfaces. Setting the level or the display mode
// rebuilds the palette, and CreateSurfaces attaches the current one to the primary.
Display::Display()
    : directDraw(nullptr), clipper(nullptr), palette(nullptr), paletteEntries{}, window(nullptr), coopFlags(0) {}

// Clipper and surfaces go before the device that made them.
Display::~Display() {
    ReleaseSurfaces();
    Release();
}

// A call while a device is already held returns false and changes nothing, the stored window
// included.
bool Display::Init(HWND frameWindow) {
    if (directDraw != nullptr) return false;
    window = frameWindow;
    LPDIRECTDRAW device = nullptr;
    if (::DirectDrawCreate(nullptr, &device, nullptr) != DD_OK) {
        directDraw = nullptr;
        ::MessageBoxA(nullptr,
                      "DirectX Initialization Failed.\nPlease reinstall DirectX3.0\n\n"
                      "DirectDrawCreate() Failed",
                      "DirectX Error!", MB_OK);
        return false;
    }
    directDraw = device;
    coopFlags = 0;
    // Must follow the assignment to directDraw: Surface copies the device pointer during this call
    // and creates its surfaces through that copy.
    Surface::SetCurrentDisplay(this);
    return true;
}

bool Display::SetCooperativeLevel(DWORD flags) {
    coopFlags = flags;
    if (directDraw->SetCooperativeLevel(window, flags) != DD_OK) return false;
    return SetupPalette();
}

bool Display::SetupPalette() {
    // The old palette goes first, so a mode other than 4 or 8 bits ends with a null palette and
    // still returns true.
    ReleasePalette();
    DDSURFACEDESC mode;
    ZeroMemory(&mode, sizeof(mode));
    mode.dwSize = sizeof(DDSURFACEDESC);
    if (directDraw->GetDisplayMode(&mode) != DD_OK) return false;
    const int bitsPerPixel = static_cast<int>(mode.ddpfPixelFormat.dwRGBBitCount);
    if (bitsPerPixel != 4 && bitsPerPixel != 8) return true;
    return CreatePaletteFor(bitsPerPixel);
}

bool Display::CreatePaletteFor(int bitsPerPixel) {
    DWORD caps;
    if (bitsPerPixel == 4) {
        // For example, index 12 has bits 3 and 2 set: red is 128 + 128, capped at 255, while green
        // and blue are 128.
        for (int i = 0; i < 16; ++i) paletteEntries[i] = PaletteEntry4Bit(i);
        caps = DDPCAPS_4BIT;
    } else {
        for (int i = 0; i < 256; ++i) paletteEntries[i] = PaletteEntry8Bit(i);
        caps = DDPCAPS_8BIT;
    }
    LPDIRECTDRAWPALETTE created = nullptr;
    if (directDraw->CreatePalette(caps, paletteEntries, &created, nullptr) != DD_OK) return false;
    palette = created;
    return true;
}

void Display::ReleasePalette() {
    if (palette == nullptr) return;
    palette->Release();
    palette = nullptr;
}

bool Display::CreateSurfaces() {
    const DWORD exclusiveFullScreen = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN;
    // Both bits must be set; with only one of them the primary gets no chain and the back buffer
    // is a separate off-screen surface.
    if ((coopFlags & exclusiveFullScreen) == exclusiveFullScreen) {
        if (!primary.CreatePrimary(1)) return false;
        LPDIRECTDRAWSURFACE chainBack = primary.GetAttachedBackBuffer();
        backBuffer.Attach(chainBack);
        // Attach took its own reference; give back the one the lookup handed us.
        if (chainBack != nullptr) chainBack->Release();
    } else {
        if (!primary.CreatePrimary(0)) return false;
        if (!backBuffer.CreateCompatible(primary)) return false;
    }
    if (palette != nullptr && primary.GetInterface()->SetPalette(palette) != DD_OK) return false;
    SetupClipper();
    return true;
}

bool Display::SetupClipper() {
    LPDIRECTDRAWCLIPPER created = nullptr;
    if (directDraw->CreateClipper(0, &created, nullptr) != DD_OK) return false;
    // Stored before the steps that can fail, so ReleaseClipper still frees it if one of them does.
    clipper = created;
    if (clipper->SetHWnd(0, window) != DD_OK) return false;
    if (primary.GetInterface()->SetClipper(clipper) != DD_OK) return false;
    // The exclusive path may have found no back buffer to attach it to.
    LPDIRECTDRAWSURFACE back = backBuffer.GetInterface();
    if (back == nullptr || back->SetClipper(clipper) != DD_OK) return false;
    return true;
}

void Display::ReleaseClipper() {
    if (clipper == nullptr) return;
    clipper->Release();
    clipper = nullptr;
}

void Display::ReleaseSurfaces() {
    ReleaseClipper();
    backBuffer.Release();
    primary.Release();
}

// Can be called again without harm, because each pointer is nulled once its reference is given
// back.
void Display::Release() {
    ReleasePalette();
    if (directDraw == nullptr) return;
    directDraw->Release();
    directDraw = nullptr;
}

bool Display::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) {
    if (directDraw->SetDisplayMode(width, height, bitsPerPixel) != DD_OK) return false;
    // The new mode may have another colour depth, so the palette is rebuilt. It reaches the
    // primary only through a later CreateSurfaces.
    return SetupPalette();
}

bool Display::RestoreDisplayMode() { return directDraw->RestoreDisplayMode() == DD_OK; }

Display* GetDisplay() { return &g_display; }

Surface& Primary() { return g_display.GetPrimary(); }

Surface& BackBuffer() { return g_display.GetBack(); }
