// Surface: creation, bitmap loading, views and the three blits.
#include "display/surface.h"

#include "display/display.h"

// Wraps one DirectDraw surface together with a rectangle, a hotspot and a kind that decides
// whether Release gives back a reference. SetCurrentDisplay must run before any creation, since
// CreateFromDesc uses the device stored there for all surfaces. Bitmaps are loaded by creating a
// plain surface and copying the pixels in through GDI. Views borrow another object's surface and
// cover part of it, and the blits shift coordinates by the view's corner.
Display* Surface::s_currentDisplay = nullptr;
LPDIRECTDRAW Surface::s_currentDevice = nullptr;

namespace {

// A view's rectangles are relative to its corner; other kinds pass theirs on.
LPRECT PlatformRect(SurfaceKind kind, const RECT& viewRect, const RECT* given, RECT* storage) {
    if (kind == SK_VIEW) {
        // No rectangle means the whole view. With the view's corner at (100, 50), a given (0, 0,
        // 20, 10) becomes (100, 50, 120, 60).
        if (given == nullptr) {
            *storage = viewRect;
        } else {
            ::SetRect(storage, viewRect.left + given->left, viewRect.top + given->top, viewRect.left + given->right,
                      viewRect.top + given->bottom);
        }
        return storage;
    }
    // Null is passed on, which DirectDraw takes as the whole surface.
    if (given == nullptr) return nullptr;
    *storage = *given;
    return storage;
}

}  // namespace

Surface::Surface() : surface(nullptr), kind(SK_NONE), hotspotX(0), hotspotY(0) { ::SetRect(&rect, 0, 0, 0, 0); }

Surface::~Surface() { Release(); }

void Surface::SetCurrentDisplay(Display* display) {
    s_currentDisplay = display;
    // The pointer is copied once, so the display must already hold its device when this is called.
    s_currentDevice = display->GetDirectDraw();
}

// Overwrites the held pointer without releasing it, so an object in use must be released first, as
// LoadBitmap does.
bool Surface::CreateFromDesc(DDSURFACEDESC* desc) {
    LPDIRECTDRAWSURFACE created = nullptr;
    if (s_currentDevice->CreateSurface(desc, &created, nullptr) != DD_OK) {
        surface = nullptr;
        return false;
    }
    surface = created;
    kind = SK_CREATED;
    return true;
}

bool Surface::ReadDesc(DDSURFACEDESC* desc) const {
    ZeroMemory(desc, sizeof(DDSURFACEDESC));
    // DirectDraw rejects a description whose size field is not filled in, and the clearing above
    // wiped it.
    desc->dwSize = sizeof(DDSURFACEDESC);
    return surface != nullptr && surface->GetSurfaceDesc(desc) == DD_OK;
}

bool Surface::CreatePrimary(int backBufferCount) {
    DDSURFACEDESC desc;
    ZeroMemory(&desc, sizeof(desc));
    desc.dwSize = sizeof(DDSURFACEDESC);
    if (backBufferCount > 0) {
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        // DirectDraw accepts a back buffer count only for a complex, flippable surface, hence the
        // two extra caps.
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        desc.dwBackBufferCount = static_cast<DWORD>(backBufferCount);
    } else {
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    }
    if (!CreateFromDesc(&desc)) return false;
    ::SetRect(&rect, 0, 0, GetWidth(), GetHeight());
    return true;
}

bool Surface::Create(DWORD width, DWORD height) {
    DDSURFACEDESC desc;
    ZeroMemory(&desc, sizeof(desc));
    desc.dwSize = sizeof(DDSURFACEDESC);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = width;
    desc.dwHeight = height;
    if (!CreateFromDesc(&desc)) return false;
    ::SetRect(&rect, 0, 0, static_cast<int>(width), static_cast<int>(height));
    return true;
}

// Sets the whole-surface rectangle as Create does: the back buffer made here
// is also the source of the copy to the screen.
bool Surface::CreateCompatible(const Surface& other) {
    DDSURFACEDESC desc;
    if (!other.ReadDesc(&desc)) return false;
    // ReadDesc filled in every field of the other surface. Narrowing the flags keeps just its
    // size, and the pixel format follows the display mode.
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    if (!CreateFromDesc(&desc)) return false;
    ::SetRect(&rect, 0, 0, static_cast<int>(desc.dwWidth), static_cast<int>(desc.dwHeight));
    return true;
}

// Takes no reference, so the source's surface must outlive the view. The rectangle is in surface
// coordinates, even when the source is itself a view.
bool Surface::SetView(const Surface& source, int left, int top, int right, int bottom) {
    surface = source.surface;
    ::SetRect(&rect, left, top, right, bottom);
    kind = SK_VIEW;
    return true;
}

void Surface::AttachRect(LPDIRECTDRAWSURFACE attached, const RECT& sourceRect) {
    surface = attached;
    if (surface != nullptr) surface->AddRef();
    rect = sourceRect;
}

// Null leaves the current surface in place. The rectangle is not updated, but GetWidth and
// GetHeight still answer, as they ask the surface itself.
void Surface::Attach(LPDIRECTDRAWSURFACE attached) {
    if (attached == nullptr) return;
    Release();
    surface = attached;
    surface->AddRef();
}

// The caller owns the returned reference.
LPDIRECTDRAWSURFACE Surface::GetAttachedBackBuffer() const {
    DDSCAPS caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    LPDIRECTDRAWSURFACE attached = nullptr;
    if (surface == nullptr || surface->GetAttachedSurface(&caps, &attached) != DD_OK) return nullptr;
    return attached;
}

bool Surface::LoadBitmap(LPCSTR fileName) {
    HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageA(nullptr, fileName, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (bitmap == nullptr) return false;
    BITMAP info;
    if (::GetObjectA(bitmap, sizeof(BITMAP), &info) == 0) {
        ::DeleteObject(bitmap);
        return false;
    }
    // Waits until the file has been read and measured, so a missing or unreadable bitmap leaves
    // the old surface intact.
    Release();
    const int width = info.bmWidth;
    const int height = info.bmHeight;
    if (!Create(static_cast<DWORD>(width), static_cast<DWORD>(height))) {
        ::DeleteObject(bitmap);
        return false;
    }
    HDC surfaceDc = nullptr;
    if (!GetDC(&surfaceDc)) {
        ::DeleteObject(bitmap);
        return false;
    }
    HDC memoryDc = ::CreateCompatibleDC(surfaceDc);
    HGDIOBJ previous = ::SelectObject(memoryDc, bitmap);
    ::BitBlt(surfaceDc, 0, 0, width, height, memoryDc, 0, 0, SRCCOPY);
    // Deselect first: a bitmap still selected into a context cannot be deleted.
    ::SelectObject(memoryDc, previous);
    ::DeleteDC(memoryDc);
    // The surface stays locked while its context is out, so this must come before any blit that
    // uses it.
    ReleaseDC(surfaceDc);
    ::DeleteObject(bitmap);

    kind = SK_BITMAP;
    ::SetRect(&rect, 0, 0, width, height);
    DDCOLORKEY key;
    // Low and high are equal, so just pixel value 0 is transparent, and only in blits whose flags
    // ask for the source colour key.
    key.dwColorSpaceLowValue = 0;
    key.dwColorSpaceHighValue = 0;
    surface->SetColorKey(DDCKEY_SRCBLT, &key);
    return true;
}

// A view shares its surface. Every other kind holding one owns a reference:
// SK_NONE holds one only when Attach or AttachRect took it.
void Surface::Release() {
    if (surface == nullptr) return;
    if (kind != SK_VIEW) surface->Release();
    // Nulling the pointer makes a second call, such as the destructor's, do nothing. The rectangle
    // and hotspot are kept.
    surface = nullptr;
    kind = SK_NONE;
}

int Surface::GetWidth() const {
    // The surface's own description would give the size of the whole shared surface, not of the
    // view.
    if (kind == SK_VIEW) return rect.right - rect.left;
    DDSURFACEDESC desc;
    return ReadDesc(&desc) ? static_cast<int>(desc.dwWidth) : 0;
}

int Surface::GetHeight() const {
    if (kind == SK_VIEW) return rect.bottom - rect.top;
    DDSURFACEDESC desc;
    return ReadDesc(&desc) ? static_cast<int>(desc.dwHeight) : 0;
}

// Unlike GetWidth and GetHeight, which give 0 on failure, this returns false and leaves both
// outputs untouched.
bool Surface::GetSize(int* width, int* height) const {
    if (kind == SK_VIEW) {
        *width = GetWidth();
        *height = GetHeight();
        return true;
    }
    DDSURFACEDESC desc;
    if (!ReadDesc(&desc)) return false;
    *width = static_cast<int>(desc.dwWidth);
    *height = static_cast<int>(desc.dwHeight);
    return true;
}

// The clipper belongs to the display, so the new window applies to every surface it is attached
// to. With no clipper this does nothing and returns true.
bool Surface::SetClipperWindow(HWND window) {
    LPDIRECTDRAWCLIPPER clipper = s_currentDisplay->GetClipper();
    if (clipper != nullptr) {
        clipper->SetHWnd(0, window);
        if (surface != nullptr) surface->SetClipper(clipper);
    }
    return true;
}

bool Surface::Blt(const RECT* destRect, const Surface& source, const RECT* sourceRect, DWORD flags, DDBLTFX* effects) {
    if (surface == nullptr) return false;
    // PlatformRect may return pointers into these two, so they have to live until the blit is
    // done.
    RECT destStorage;
    RECT sourceStorage;
    LPRECT dest = PlatformRect(kind, rect, destRect, &destStorage);
    LPRECT src = PlatformRect(source.kind, source.rect, sourceRect, &sourceStorage);
    return surface->Blt(dest, source.surface, src, flags, effects) == DD_OK;
}

bool Surface::BltAt(int x, int y, const Surface& source, DWORD flags) {
    if (surface == nullptr) return false;
    RECT dest;
    // Position is relative to this object's rectangle and size comes from the source, so nothing
    // is stretched. With this corner at (10, 20), drawing a 32 by 32 source at (5, 7) fills (15,
    // 27, 47, 59).
    const int left = rect.left + x;
    const int top = rect.top + y;
    ::SetRect(&dest, left, top, left + source.GetWidth(), top + source.GetHeight());
    RECT src = source.rect;
    return surface->Blt(&dest, source.surface, &src, flags, nullptr) == DD_OK;
}

bool Surface::DrawSprite(int x, int y, const Surface& sprite, DWORD flags) {
    // The hotspot is added, not subtracted: a hotspot of (-16, -32) drawn at (100, 200) puts the
    // sprite's corner at (84, 168).
    return BltAt(x + sprite.hotspotX, y + sprite.hotspotY, sprite, flags);
}

void Surface::SetHotspot(int x, int y) {
    hotspotX = x;
    hotspotY = y;
}

// Each successful call needs a matching ReleaseDC. An empty object returns false and leaves the
// output unset.
bool Surface::GetDC(HDC* dc) const { return surface != nullptr && surface->GetDC(dc) == DD_OK; }

bool Surface::ReleaseDC(HDC dc) const { return surface != nullptr && surface->ReleaseDC(dc) == DD_OK; }
