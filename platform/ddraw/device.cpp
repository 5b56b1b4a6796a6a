/*
 * Implements the DirectDraw object on top of the virtual screen: each call checks its arguments,
 * does its work and answers with a DirectDraw result code. A device is made only once the host's
 * display has opened, and it makes no surface before a cooperative level is set. Surfaces take
 * their format from the screen's depth at that moment, so a display mode is best chosen first. The
 * device lists the surfaces it made without holding references, tells those still listed when it
 * goes away, and puts back a display mode it changed.
 */
#include "ddraw/device.h"

#include "core/out_of_memory.h"
#include "core/unsupported.h"
#include "core/virtual_screen.h"
#include "ddraw/clipper.h"
#include "ddraw/display_format.h"
#include "ddraw/palette.h"
#include "ddraw/surface.h"
#include "host/backend.h"
#include "user/window_services.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

namespace plat::ddraw {

// Memory ran out: the documented result, and the run's one line about it.
static HRESULT OutOfMemory() {
    ReportOutOfMemory();
    return DDERR_OUTOFMEMORY;
}

namespace {

constexpr DWORD kChainCaps = DDSCAPS_FLIP | DDSCAPS_COMPLEX;
// Accepted from the caller but without effect: where the pixels are kept does not depend on these
// two.
constexpr DWORD kMemoryCaps = DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY;
constexpr DWORD kMaxBackBuffers = 3;

// Unsigned on purpose: a caller's -1 arrives as 4294967295 and fails the upper test, so sides that
// pass can be cast to int.
bool ValidSide(DWORD side) { return side >= 1 && side <= static_cast<DWORD>(kMaxSide); }

// Storage for a surface of the screen's format, or the reason there is none.
HRESULT NewStorage(int width, int height, PixelStorage* storage) {
    const PixelFormat format = StorageFormat(VirtualScreen::Get().BitsPerPixel());
    const size_t bytes =
        static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(BytesPerPixel(format));
    // A surface over the limit counts as memory running out, whereas SetDisplayMode refuses an
    // oversized mode as a bad argument.
    if (bytes > kMaxPixelBytes) return OutOfMemory();
    *storage = PixelStorage(format, width, height);
    // Surfaces are written only through the blit loops and device contexts.
    storage->TrackWrites();
    return storage->Valid() ? DD_OK : OutOfMemory();
}

}  // namespace

// Surfaces may outlive the device, so each one still listed is told that it is gone. LoseDevice
// must not call Forget, which would erase from the list while this loop walks it. The mode is
// restored only if this device changed it and has not put it back already.
Device::~Device() {
    for (Surface* surface : surfaces_) surface->LoseDevice();
    if (changedMode_) VirtualScreen::Get().RestoreMode();
}

void Device::Forget(Surface* surface) {
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), surface), surfaces_.end());
    // NewPrimary refuses while `primary_` is set, so clearing it lets the program create a primary
    // again.
    if (primary_ == surface) primary_ = nullptr;
}

// Adds no reference. A surface must therefore be passed to Forget before it is freed, or the
// destructor would call into freed memory.
void Device::Adopt(Surface* surface) { surfaces_.push_back(surface); }

HRESULT Device::SetCooperativeLevel(HWND hwnd, DWORD flags) {
    return Call("IDirectDraw::SetCooperativeLevel", Args(hwnd, flags), [&]() -> HRESULT {
        constexpr DWORD kExclusive = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN;
        constexpr DWORD kExclusiveExtras = DDSCL_ALLOWREBOOT | DDSCL_NOWINDOWCHANGES;
        const bool normal = flags == DDSCL_NORMAL;
        // Exclusive and fullscreen are valid only together, with the extras optional:
        // DDSCL_EXCLUSIVE alone is refused, and so is DDSCL_NORMAL joined with any other flag.
        const bool exclusive = (flags & kExclusive) == kExclusive && (flags & ~(kExclusive | kExclusiveExtras)) == 0;
        if (!normal && !exclusive) return DDERR_INVALIDPARAMS;
        // A null window is allowed at the normal level only; a window that is given must be live
        // at either level.
        if (hwnd ? !user::IsLiveWindow(hwnd) : exclusive) return DDERR_INVALIDPARAMS;
        level_ = flags;
        return DD_OK;
    });
}

HRESULT Device::GetDisplayMode(LPDDSURFACEDESC desc) {
    return Call("IDirectDraw::GetDisplayMode", Args(desc), [&]() -> HRESULT {
        if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
        const VirtualScreen& screen = VirtualScreen::Get();
        DescribeSurface(screen.Width(), screen.Height(), screen.BitsPerPixel(), desc);
        return DD_OK;
    });
}

// Offered at every cooperative level: the mode is the virtual screen's, and
// no other program shares it.
HRESULT Device::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) {
    return Call("IDirectDraw::SetDisplayMode", Args(width, height, bitsPerPixel), [&]() -> HRESULT {
        if (!ValidSide(width) || !ValidSide(height) || !VirtualScreen::SupportedDepth(static_cast<int>(bitsPerPixel))) {
            return DDERR_INVALIDPARAMS;
        }
        // Palettised depths take a byte a pixel, even at 4 bits, and direct colour takes four: 640
        // by 480 needs 307200 bytes at 8 bits and 1228800 at 16.
        const size_t pixelBytes = bitsPerPixel <= 8 ? 1 : 4;
        if (size_t(width) * size_t(height) * pixelBytes > kMaxPixelBytes) return DDERR_INVALIDPARAMS;
        // A mode the screen takes: only memory can be missing.
        if (!VirtualScreen::Get().SetMode(static_cast<int>(width), static_cast<int>(height),
                                          static_cast<int>(bitsPerPixel))) {
            return OutOfMemory();
        }
        changedMode_ = true;
        return DD_OK;
    });
}

HRESULT Device::RestoreDisplayMode() {
    return Call("IDirectDraw::RestoreDisplayMode", Args(), [&]() -> HRESULT {
        // On failure `changedMode_` stays as it was, so the destructor still tries to restore a
        // changed mode.
        if (!VirtualScreen::Get().RestoreMode()) return DDERR_GENERIC;
        changedMode_ = false;
        return DD_OK;
    });
}

HRESULT Device::CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer) {
    // Cleared before any check, so a caller that overlooks a failure finds null and not a stale
    // pointer. The other creating calls do the same.
    if (clipper) *clipper = nullptr;
    return Call("IDirectDraw::CreateClipper", Args(flags, clipper, outer), [&]() -> HRESULT {
        if (!clipper) return DDERR_INVALIDPARAMS;
        if (flags != 0 || outer) return DDERR_INVALIDPARAMS;
        *clipper = new (std::nothrow) Clipper();
        return *clipper ? DD_OK : OutOfMemory();
    });
}

HRESULT Device::CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette, IUnknown* outer) {
    if (palette) *palette = nullptr;
    return Call("IDirectDraw::CreatePalette", Args(flags, entries, palette, outer), [&]() -> HRESULT {
        if (!palette) return DDERR_INVALIDPARAMS;
        if (outer || !entries) return DDERR_INVALIDPARAMS;
        // DDPCAPS_ALLOW256 changes nothing here: every entry is the caller's.
        int size = 0;
        if (flags == DDPCAPS_4BIT) size = 16;
        if (flags == DDPCAPS_8BIT || flags == (DDPCAPS_8BIT | DDPCAPS_ALLOW256)) size = 256;
        // The flags are compared whole, so any other combination leaves the size at 0 and is
        // refused here.
        if (size == 0) return DDERR_INVALIDPARAMS;
        *palette = new (std::nothrow) Palette(size, entries);
        return *palette ? DD_OK : OutOfMemory();
    });
}

HRESULT Device::CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, IUnknown* outer) {
    if (surface) *surface = nullptr;
    return Call("IDirectDraw::CreateSurface", Args(desc, surface, outer), [&]() -> HRESULT {
        if (!surface) return DDERR_INVALIDPARAMS;
        if (!desc || desc->dwSize != sizeof(DDSURFACEDESC) || !(desc->dwFlags & DDSD_CAPS) || outer) {
            return DDERR_INVALIDPARAMS;
        }
        if (level_ == 0) return DDERR_NOCOOPERATIVELEVELSET;
        Surface* made = nullptr;
        const HRESULT result =
            (desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) ? NewPrimary(*desc, &made) : NewOffScreen(*desc, &made);
        if (FAILED(result)) return result;
        if (desc->dwFlags & DDSD_CKSRCBLT) made->StoreSourceKey(&desc->ddckCKSrcBlt);
        *surface = made;
        return DD_OK;
    });
}

HRESULT Device::NewPrimary(const DDSURFACEDESC& desc, Surface** made) {
    const DWORD caps = desc.ddsCaps.dwCaps;
    // The primary is the screen: its size and format are not the caller's to give.
    if (desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT)) return DDERR_INVALIDPARAMS;
    if (caps & ~(DDSCAPS_PRIMARYSURFACE | kChainCaps | kMemoryCaps)) return DDERR_INVALIDPARAMS;
    const bool chain = (caps & kChainCaps) != 0;
    const bool counted = (desc.dwFlags & DDSD_BACKBUFFERCOUNT) != 0;
    // A chain needs both its caps and a back buffer count. DDSCAPS_FLIP with a count of 1 passes
    // this line but fails the next test for lack of DDSCAPS_COMPLEX; both caps without a count
    // fail here.
    if (chain != counted) return DDERR_INVALIDPARAMS;
    if (chain) {
        if ((caps & kChainCaps) != kChainCaps) return DDERR_INVALIDPARAMS;
        if (desc.dwBackBufferCount < 1 || desc.dwBackBufferCount > kMaxBackBuffers) return DDERR_INVALIDPARAMS;
        if (!(level_ & DDSCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
    }
    if (primary_) return DDERR_PRIMARYSURFACEALREADYEXISTS;

    const VirtualScreen& screen = VirtualScreen::Get();
    // A screen whose pixels memory could not hold has nothing to show a primary on.
    if (screen.Width() == 0) return OutOfMemory();
    std::vector<Surface*> backBuffers;
    // Until the front buffer takes them, the back buffers belong to this function, and every
    // failure after one is made must release them.
    auto dropBackBuffers = [&] {
        for (Surface* back : backBuffers) back->Release();
    };
    // Without a chain the caller has not marked the count as set, so its value must not be used.
    for (DWORD i = 0; chain && i < desc.dwBackBufferCount; ++i) {
        PixelStorage storage;
        // Screen-sized, but only the pages drawn on ever cost anything.
        HRESULT result = NewStorage(screen.Width(), screen.Height(), &storage);
        Surface* back = SUCCEEDED(result) ? new (std::nothrow) Surface(this, Surface::Kind::BackBuffer,
                                                                       DDSCAPS_BACKBUFFER | kChainCaps,
                                                                       screen.BitsPerPixel(), std::move(storage))
                                          : nullptr;
        if (!back) {
            dropBackBuffers();
            // A failure from NewStorage has been reported already and is passed on; a null surface
            // after good storage has not, so it is reported here.
            return FAILED(result) ? result : OutOfMemory();
        }
        Adopt(back);
        backBuffers.push_back(back);
    }
    const DWORD frontCaps = DDSCAPS_PRIMARYSURFACE | (chain ? DDSCAPS_FRONTBUFFER | kChainCaps : 0);
    // Gets empty storage because its pixels are the virtual screen's own.
    auto* front = new (std::nothrow) Surface(this, Surface::Kind::Primary, frontCaps, 0, PixelStorage());
    if (!front) {
        dropBackBuffers();
        return OutOfMemory();
    }
    Adopt(front);
    front->TakeBackBuffers(std::move(backBuffers));
    // Set last, so that a failed attempt leaves the way open for another.
    primary_ = front;
    *made = front;
    return DD_OK;
}

HRESULT Device::NewOffScreen(const DDSURFACEDESC& desc, Surface** made) {
    const DWORD caps = desc.ddsCaps.dwCaps;
    if (caps & ~(DDSCAPS_OFFSCREENPLAIN | kMemoryCaps)) return DDERR_INVALIDPARAMS;
    if ((desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    if (desc.dwFlags & DDSD_BACKBUFFERCOUNT) return DDERR_INVALIDPARAMS;
    if (!ValidSide(desc.dwWidth) || !ValidSide(desc.dwHeight)) return DDERR_INVALIDPARAMS;
    const int depth = VirtualScreen::Get().BitsPerPixel();
    if (desc.dwFlags & DDSD_PIXELFORMAT) {
        // Only the display's own format is offered: blits never convert.
        const DDPIXELFORMAT own = DescribePixelFormat(depth);
        if (desc.ddpfPixelFormat.dwFlags != own.dwFlags || desc.ddpfPixelFormat.dwRGBBitCount != own.dwRGBBitCount) {
            SayUnsupported("IDirectDraw::CreateSurface: pixel formats other than the display's",
                           std::to_string(desc.ddpfPixelFormat.dwRGBBitCount) + " bits asked, the display has " +
                               std::to_string(depth));
            return DDERR_UNSUPPORTED;
        }
    }
    PixelStorage storage;
    const HRESULT result = NewStorage(static_cast<int>(desc.dwWidth), static_cast<int>(desc.dwHeight), &storage);
    if (FAILED(result)) return result;
    // The caps are fixed whatever was asked: a request for video memory also gets a surface
    // described as system memory.
    auto* surface = new (std::nothrow) Surface(
        this, Surface::Kind::OffScreen, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, depth, std::move(storage));
    if (!surface) return OutOfMemory();
    Adopt(surface);
    *made = surface;
    return DD_OK;
}

}  // namespace plat::ddraw

HRESULT WINAPI DirectDrawCreate(GUID* driver, LPDIRECTDRAW* device, IUnknown* outer) {
    if (device) *device = nullptr;
    return plat::ddraw::Call("DirectDrawCreate", plat::Args(driver, device, outer), [&]() -> HRESULT {
        if (!device) return DDERR_INVALIDPARAMS;
        if (driver || outer) return DDERR_INVALIDPARAMS;
        std::string reason;
        // Opened after the argument checks, so a bad call does not touch the display. The result
        // code cannot carry the host's reason, so that goes to stderr.
        if (!plat::host::Host().OpenDisplay(&reason)) {
            std::fprintf(stderr, "DirectDrawCreate: no display: %s\n", reason.c_str());
            return DDERR_NODIRECTDRAWHW;
        }
        *device = new (std::nothrow) plat::ddraw::Device();
        return *device ? DD_OK : plat::ddraw::OutOfMemory();
    });
}
