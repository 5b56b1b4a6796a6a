// One DirectDraw surface: created, loaded from a bitmap file, or a view of a
// rectangle of another; with the rectangle, point and sprite blits.
#pragma once

#include <windows.h>

#include <ddraw.h>

#include "display/surface_kind.h"

// Declared by name only: this header handles Display through pointers alone, so it doesn't need
// the definition.
class Display;

class Surface {
public:
    Surface();
    // Not copyable: a Surface holds a raw interface pointer, and a memberwise copy would hold the
    // same pointer without a reference of its own.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    virtual ~Surface();

    static void SetCurrentDisplay(Display* display);

    bool CreatePrimary(int backBufferCount);
    bool Create(DWORD width, DWORD height);
    bool CreateCompatible(const Surface& other);
    bool SetView(const Surface& source, int left, int top, int right, int bottom);
    void AttachRect(LPDIRECTDRAWSURFACE attached, const RECT& sourceRect);
    void Attach(LPDIRECTDRAWSURFACE attached);
    LPDIRECTDRAWSURFACE GetAttachedBackBuffer() const;
    bool LoadBitmap(LPCSTR fileName);
    void Release();

    int GetWidth() const;
    int GetHeight() const;
    bool GetSize(int* width, int* height) const;
    bool SetClipperWindow(HWND window);

    bool Blt(const RECT* destRect, const Surface& source, const RECT* sourceRect, DWORD flags, DDBLTFX* effects);
    bool BltAt(int x, int y, const Surface& source, DWORD flags);
    bool DrawSprite(int x, int y, const Surface& sprite, DWORD flags);
    void SetHotspot(int x, int y);

    bool GetDC(HDC* dc) const;
    bool ReleaseDC(HDC dc) const;

    // Hands out the stored pointer without an AddRef, so the caller gets no reference of its own
    // to release.
    LPDIRECTDRAWSURFACE GetInterface() const { return surface; }
    SurfaceKind GetKind() const { return kind; }
    // Refers to the member itself, not a copy: it must not outlive the Surface, and it shows later
    // changes to rect.
    const RECT& GetRect() const { return rect; }
    int GetHotspotX() const { return hotspotX; }
    int GetHotspotY() const { return hotspotY; }

private:
    bool CreateFromDesc(DDSURFACEDESC* desc);
    bool ReadDesc(DDSURFACEDESC* desc) const;

    LPDIRECTDRAWSURFACE surface;
    SurfaceKind kind;
    RECT rect;
    int hotspotX;
    int hotspotY;

    // Static, so shared by all Surfaces rather than kept per object.
    static Display* s_currentDisplay;
    static LPDIRECTDRAW s_currentDevice;
};
