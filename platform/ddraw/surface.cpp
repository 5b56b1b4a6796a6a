/*
 * Carries out the calls on a surface: blits, fills, flips, lending a drawing context, and
 * attaching a palette, clipper or colour key. The primary surface draws straight into the virtual
 * screen, while other surfaces use their own storage; ReadPixels and WritePixels hide that choice
 * from the rest. A blit checks its arguments, has WritablePieces cut the target into the
 * rectangles it may touch, copies or fills those, and reports changes on the primary to the
 * screen. Losing the device ends a surface's working life early, so the teardown steps here must
 * work both before and after that.
 */
#include "ddraw/surface.h"

#include "core/trace_format.h"
#include "core/unsupported.h"
#include "core/virtual_screen.h"
#include "ddraw/clipper.h"
#include "ddraw/device.h"
#include "ddraw/display_format.h"
#include "ddraw/palette.h"
#include "gdi/gdi_services.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace plat::ddraw {
namespace {

// DDBLT_WAIT is accepted and then ignored, because a blit is finished by the time the call
// returns.
constexpr DWORD kKnownBltFlags = DDBLT_COLORFILL | DDBLT_KEYSRC | DDBLT_WAIT;

// Rectangles come from the caller: their sides may be far apart.
int64_t Width(const RECT& rect) { return int64_t{rect.right} - rect.left; }
// The subtraction is done in 64 bits: a rectangle from -2,000,000,000 to 2,000,000,000 is
// 4,000,000,000 high, which a LONG cannot hold.
int64_t Height(const RECT& rect) { return int64_t{rect.bottom} - rect.top; }

// Cuts a caller's colour down to the bits a pixel keeps. For an indexed surface 0x1234 becomes
// entry 0x34; otherwise 0xFF102030 becomes 0x00102030.
uint32_t StoredPixel(PixelFormat format, DWORD value) {
    return format == PixelFormat::Indexed8 ? (value & 0xFF) : (value & 0x00FFFFFF);
}

}  // namespace

// The device is held without a reference, so it must call LoseDevice before it goes, or the
// destructor would call Forget on a dead pointer.
Surface::Surface(Device* device, Kind kind, DWORD caps, int depth, PixelStorage storage)
    : Object("IDirectDrawSurface"),
      device_(device),
      kind_(kind),
      caps_(caps),
      depth_(depth),
      pixels_(std::move(storage)) {}

// The lent context goes first, while the pixels it draws on still exist; the storage itself is
// only destroyed after this body. After LoseDevice the context and the device pointer are already
// null, and those steps are skipped.
Surface::~Surface() {
    if (lentDc_) gdi::ReleaseLentDC(lentDc_);
    // A back buffer someone still holds outlives the chain; it must not lead
    // to one that goes now.
    for (Surface* back : backBuffers_) back->nextInChain_ = nullptr;
    for (Surface* back : backBuffers_) back->Release();
    if (clipper_) clipper_->Release();
    DetachPalette();
    if (device_) device_->Forget(this);
}

// Takes over the caller's reference to each buffer without adding one; the destructor gives them
// back. With buffers A, B and C, A leads to B and B to C, while C's link is left alone. Writing
// the bound as i + 1 keeps an empty list from wrapping round below zero.
void Surface::TakeBackBuffers(std::vector<Surface*> backBuffers) {
    backBuffers_ = std::move(backBuffers);
    for (size_t i = 0; i + 1 < backBuffers_.size(); ++i) backBuffers_[i]->nextInChain_ = backBuffers_[i + 1];
}

// Leaves the object alive for whoever still holds it, but without a device or pixels. The palette
// is hidden here and stays attached; DetachPalette later skips hiding it on a lost surface, so
// each ShowOnScreen is matched by one HideFromScreen.
void Surface::LoseDevice() {
    if (lentDc_) gdi::ReleaseLentDC(lentDc_);
    lentDc_ = nullptr;
    if (IsPrimary() && palette_) palette_->HideFromScreen();
    device_ = nullptr;
    // Must follow the release of the lent context, which draws on these pixels.
    pixels_.Drop();
}

// The primary follows the current display mode, while other surfaces keep the depth they were made
// with.
int Surface::Depth() const { return IsPrimary() ? VirtualScreen::Get().BitsPerPixel() : depth_; }

// Null means the pixels hold colours themselves. An indexed surface without a palette of its own
// borrows the screen's colours.
const ColorTable* Surface::StoredColors() const {
    if (pixels_.Format() != PixelFormat::Indexed8) return nullptr;
    return palette_ ? &palette_->Colors() : &VirtualScreen::Get().Colors();
}

// The screen's pixels move when its mode changes: ask each time.
PixelView Surface::ReadPixels() const {
    return IsPrimary() ? VirtualScreen::Get().View() : pixels_.Read(StoredColors());
}

// Reading and writing are asked for separately because runs found for keyed blits hold only while
// the pixels are not changed.
PixelView Surface::WritePixels() { return IsPrimary() ? VirtualScreen::Get().View() : pixels_.Write(StoredColors()); }

// The cast assumes the source is one of our own surfaces. A null source stays null and is judged
// in Blit, since a fill needs none.
HRESULT Surface::Blt(LPRECT destRect, LPDIRECTDRAWSURFACE source, LPRECT sourceRect, DWORD flags, LPDDBLTFX effects) {
    return Call("IDirectDrawSurface::Blt", Args(destRect, source, sourceRect, flags, effects),
                [&] { return Blit(destRect, static_cast<Surface*>(source), sourceRect, flags, effects); });
}

// Every refusal comes before the first pixel is written, so a failed blit leaves the picture as it
// was.
HRESULT Surface::Blit(LPRECT destRect, Surface* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX effects) {
    // Raster operations, destination keys and effects are not offered; doing
    // a plain copy in their place would draw the wrong picture.
    if (flags & ~kKnownBltFlags) {
        SayUnsupported("IDirectDrawSurface::Blt: raster operations, destination keys and effects",
                       "flags " + trace::Hex(flags & ~kKnownBltFlags));
        return DDERR_UNSUPPORTED;
    }
    if (Lost()) return DDERR_SURFACELOST;
    const PixelView dest = WritePixels();
    const RECT target = destRect ? *destRect : dest.Bounds();
    if (!ProperRect(target)) return DDERR_INVALIDRECT;
    std::vector<RECT> pieces;

    if (flags & DDBLT_COLORFILL) {
        // A fill takes its colour from the effects structure and ignores the source arguments. A
        // source key makes no sense here and is refused.
        if ((flags & DDBLT_KEYSRC) || !effects || effects->dwSize != sizeof(DDBLTFX)) return DDERR_INVALIDPARAMS;
        if (HRESULT result = WritablePieces(target, dest, &pieces); FAILED(result)) return result;
        FillPieces(dest, pieces, StoredPixel(dest.format, effects->dwFillColor));
        Written(pieces);
        return DD_OK;
    }

    if (effects || !source) return DDERR_INVALIDPARAMS;
    if (source->Lost()) return DDERR_SURFACELOST;
    const PixelView from = source->ReadPixels();
    const RECT taken = sourceRect ? *sourceRect : from.Bounds();
    // The source rectangle is never clipped: it must lie wholly inside the source, even if the
    // clipper would hide the part that sticks out.
    if (!ProperRect(taken) || !RectInside(taken, from.Bounds())) return DDERR_INVALIDRECT;
    // Nothing is stretched or converted. Formats differ only for a surface
    // made before a change of display mode.
    if (Width(taken) != Width(target) || Height(taken) != Height(target)) {
        // Leaving out both rectangles does not fit one surface to the other: a 64x64 source onto a
        // 640x480 destination ends here.
        SayUnsupported("IDirectDrawSurface::Blt: stretching");
        return DDERR_UNSUPPORTED;
    }
    if (from.format != dest.format) {
        SayUnsupported("IDirectDrawSurface::Blt: converting between pixel formats");
        return DDERR_UNSUPPORTED;
    }
    std::optional<KeyRange> key;
    if (flags & DDBLT_KEYSRC) {
        if (!source->sourceKey_) return DDERR_NOCOLORKEY;
        key = source->sourceKey_;
    }
    if (HRESULT result = WritablePieces(target, dest, &pieces); FAILED(result)) return result;
    // A target clipped away entirely is a success that draws nothing. The shift below is added to
    // a destination coordinate to find its source: with taken.left 10 and target.left 100 it is
    // -90, so column 100 reads column 10.
    if (pieces.empty()) return DD_OK;
    // A target that meets the surface lies within a surface's width of it,
    // so the offset to the source is small.
    const POINT shift{static_cast<LONG>(int64_t{taken.left} - target.left),
                      static_cast<LONG>(int64_t{taken.top} - target.top)};
    // A surface's runs stay valid while it is only read, so not when it is
    // also the destination.
    const OpaqueRuns* runs = key && source != this ? source->pixels_.Runs(source->StoredColors(), *key) : nullptr;
    // Without runs, a keyed blit falls to the keyed CopyPieces at the end; so does a keyed blit of
    // a surface onto itself.
    if (runs) {
        runs->CopyPieces(dest, pieces, from, shift);
    } else if (!key) {
        // A frame copied to the screen every tick mostly repeats the last;
        // onto the screen the copy says exactly which span of a row changed.
        if (IsPrimary()) {
            VirtualScreen& screen = VirtualScreen::Get();
            const std::function<void(int, int, int)> changed = [&screen](int y, int left, int right) {
                screen.MarkChanged(y, left, right);
            };
            CopyPiecesAgain(dest, pieces, from, shift, &changed);
            // Returns without calling Written, which would mark the whole pieces and lose the
            // exact spans just reported.
            return DD_OK;
        }
        const RECT changed = CopyPiecesAgain(dest, pieces, from, shift);
        if (!RectEmpty(changed)) Written({changed});
        return DD_OK;
    } else {
        CopyPieces(dest, pieces, from, shift, key);
    }
    Written(pieces);
    return DD_OK;
}

// Without a clipper the target must fit the surface; with one it is cut instead, possibly to
// nothing. A 64-wide sprite at x = -10 is refused without a clipper. With one that shows the whole
// surface it keeps columns 0 to 53, and Blit's shift of 10 makes column 0 read source column 10.
HRESULT Surface::WritablePieces(const RECT& target, const PixelView& pixels, std::vector<RECT>* pieces) const {
    const RECT bounds = pixels.Bounds();
    if (!clipper_) {
        if (!RectInside(target, bounds)) return DDERR_INVALIDRECT;
        pieces->assign(1, target);
        return DD_OK;
    }
    // The clipper's region is in screen coordinates. Off-screen surfaces are
    // clipped by it too, taking their coordinates as the screen's: a back
    // buffer the size of the screen then keeps sprites inside the window.
    *pieces = ClipTarget(target, bounds, clipper_->VisibleRegion());
    return DD_OK;
}

void Surface::Written(const std::vector<RECT>& pieces) const {
    if (!IsPrimary()) return;
    for (const RECT& piece : pieces) VirtualScreen::Get().MarkDirty(piece);
}

HRESULT Surface::Flip(LPDIRECTDRAWSURFACE target, DWORD flags) {
    return Call("IDirectDrawSurface::Flip", Args(target, flags), [&]() -> HRESULT {
        // Waiting needs no work, as the swap is complete when the call returns.
        if (flags & ~static_cast<DWORD>(DDFLIP_WAIT)) {
            SayUnsupported("IDirectDrawSurface::Flip: flags other than DDFLIP_WAIT",
                           "flags " + trace::Hex(flags & ~static_cast<DWORD>(DDFLIP_WAIT)));
            return DDERR_UNSUPPORTED;
        }
        if (Lost()) return DDERR_SURFACELOST;
        if (backBuffers_.empty()) return DDERR_NOTFLIPPABLE;
        std::vector<Surface*> order = backBuffers_;
        if (target) {
            auto* wanted = static_cast<Surface*>(target);
            if (std::find(order.begin(), order.end(), wanted) == order.end()) return DDERR_INVALIDPARAMS;
            // A named target trades places with the front alone; the other back buffers keep their
            // pixels.
            order.assign(1, wanted);
        }
        // The front comes first, then the buffers in chain order. Contents move, not surface
        // objects: for F, A, B the neighbour swaps give A, F, B and then A, B, F.
        std::vector<PixelView> views{WritePixels()};
        for (Surface* back : order) {
            const PixelView view = back->WritePixels();
            // Back buffers keep the size and format of the mode they were made in.
            if (view.width != views[0].width || view.height != views[0].height || view.format != views[0].format) {
                // All buffers are checked before any swap, so a mismatch leaves the chain
                // untouched.
                return DDERR_SURFACELOST;
            }
            views.push_back(view);
        }
        // Each buffer moves one place towards the front; the old front goes last.
        for (size_t i = 0; i + 1 < views.size(); ++i) SwapPixels(views[i], views[i + 1]);
        VirtualScreen::Get().MarkDirty(VirtualScreen::Get().Bounds());
        return DD_OK;
    });
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS caps, LPDIRECTDRAWSURFACE* attached) {
    // Cleared outside the call, so that an injected failure also leaves the caller with null.
    // GetClipper, GetDC and GetPalette do the same.
    if (attached) *attached = nullptr;
    return Call("IDirectDrawSurface::GetAttachedSurface", Args(caps, attached), [&]() -> HRESULT {
        if (!caps || !attached) return DDERR_INVALIDPARAMS;
        if (Lost()) return DDERR_SURFACELOST;
        // The front answers with its first back buffer and a back buffer with the one after it, so
        // a caller can walk the chain; the last finds nothing.
        Surface* next = backBuffers_.empty() ? nextInChain_ : backBuffers_.front();
        // All requested bits must be present, and a request for no bits matches whatever comes
        // next.
        if (!next || (next->caps_ & caps->dwCaps) != caps->dwCaps) return DDERR_NOTFOUND;
        next->AddRef();
        *attached = next;
        return DD_OK;
    });
}

HRESULT Surface::GetClipper(LPDIRECTDRAWCLIPPER* clipper) {
    if (clipper) *clipper = nullptr;
    return Call("IDirectDrawSurface::GetClipper", Args(clipper), [&]() -> HRESULT {
        if (!clipper) return DDERR_INVALIDPARAMS;
        if (Lost()) return DDERR_SURFACELOST;
        if (!clipper_) return DDERR_NOCLIPPERATTACHED;
        // The caller receives a reference of its own and must release it.
        clipper_->AddRef();
        *clipper = clipper_;
        return DD_OK;
    });
}

HRESULT Surface::GetColorKey(DWORD flags, LPDDCOLORKEY key) {
    return Call("IDirectDrawSurface::GetColorKey", Args(flags, key), [&]() -> HRESULT {
        if (flags != DDCKEY_SRCBLT) {
            SayUnsupported("IDirectDrawSurface::GetColorKey: keys other than DDCKEY_SRCBLT",
                           "flags " + trace::Hex(flags));
            return DDERR_UNSUPPORTED;
        }
        if (!key) return DDERR_INVALIDPARAMS;
        if (Lost()) return DDERR_SURFACELOST;
        if (!sourceKey_) return DDERR_NOCOLORKEY;
        key->dwColorSpaceLowValue = sourceKey_->low;
        key->dwColorSpaceHighValue = sourceKey_->high;
        return DD_OK;
    });
}

HRESULT Surface::SetColorKey(DWORD flags, LPDDCOLORKEY key) {
    return Call("IDirectDrawSurface::SetColorKey", Args(flags, key), [&]() -> HRESULT {
        // Only the source key for blits is offered.
        if (flags != DDCKEY_SRCBLT) {
            SayUnsupported("IDirectDrawSurface::SetColorKey: keys other than DDCKEY_SRCBLT",
                           "flags " + trace::Hex(flags));
            return DDERR_UNSUPPORTED;
        }
        if (Lost()) return DDERR_SURFACELOST;
        StoreSourceKey(key);
        return DD_OK;
    });
}

// A null key removes the current one. Raising the high value matters because Keyed compares
// unsigned distances: low 5 with high 0 would give a huge range and key out nearly every pixel,
// whereas here it becomes 5 to 5.
void Surface::StoreSourceKey(const DDCOLORKEY* key) {
    if (!key) {
        sourceKey_.reset();
        return;
    }
    // A high value below the low one stands for the single low value.
    sourceKey_ = KeyRange{key->dwColorSpaceLowValue, std::max(key->dwColorSpaceLowValue, key->dwColorSpaceHighValue)};
}

HRESULT Surface::GetDC(HDC* dc) {
    if (dc) *dc = nullptr;
    return Call("IDirectDrawSurface::GetDC", Args(dc), [&]() -> HRESULT {
        if (!dc) return DDERR_INVALIDPARAMS;
        if (Lost()) return DDERR_SURFACELOST;
        if (lentDc_) return DDERR_DCALREADYCREATED;
        const PixelView lent = IsPrimary() ? VirtualScreen::Get().View() : pixels_.Lend(StoredColors());
        lentDc_ = gdi::CreateSurfaceDC(lent, IsPrimary());
        if (!lentDc_) {
            // Ends the loan again, so a failed call does not leave the pixels lent out.
            pixels_.Return();
            return DDERR_CANTCREATEDC;
        }
        *dc = lentDc_;
        return DD_OK;
    });
}

// A lost surface has no context left to return, because LoseDevice has already released it.
HRESULT Surface::ReleaseDC(HDC dc) {
    return Call("IDirectDrawSurface::ReleaseDC", Args(dc), [&]() -> HRESULT {
        if (Lost()) return DDERR_SURFACELOST;
        if (!lentDc_) return DDERR_NODC;
        if (dc != lentDc_) return DDERR_INVALIDPARAMS;
        // The context goes before the loan ends, so that nothing can draw through it afterwards.
        gdi::ReleaseLentDC(lentDc_);
        lentDc_ = nullptr;
        pixels_.Return();
        return DD_OK;
    });
}

HRESULT Surface::GetPalette(LPDIRECTDRAWPALETTE* palette) {
    if (palette) *palette = nullptr;
    return Call("IDirectDrawSurface::GetPalette", Args(palette), [&]() -> HRESULT {
        if (!palette) return DDERR_INVALIDPARAMS;
        if (Lost()) return DDERR_SURFACELOST;
        if (!palette_) return DDERR_NOPALETTEATTACHED;
        palette_->AddRef();
        *palette = palette_;
        return DD_OK;
    });
}

HRESULT Surface::SetPalette(LPDIRECTDRAWPALETTE palette) {
    return Call("IDirectDrawSurface::SetPalette", Args(palette), [&]() -> HRESULT {
        if (Lost()) return DDERR_SURFACELOST;
        // A lent context draws with the palette's colours.
        if (lentDc_) return DDERR_DCALREADYCREATED;
        auto* next = static_cast<Palette*>(palette);
        if (!next) {
            DetachPalette();
            return DD_OK;
        }
        // The primary is judged by the current mode. Direct colour takes no palette, and a
        // 256-colour palette on a 16-colour surface is refused.
        const int fits = PaletteSize(Depth());
        if (fits == 0) return DDERR_NOTPALETTIZED;
        if (next->Size() != fits) return DDERR_INVALIDPARAMS;
        // The new palette is referenced and shown before the old one is let go. If both are the
        // same, its counts go up and then down, and never reach zero in between.
        next->AddRef();
        if (IsPrimary()) next->ShowOnScreen();
        DetachPalette();
        palette_ = next;
        return DD_OK;
    });
}

void Surface::DetachPalette() {
    if (!palette_) return;
    if (IsPrimary() && !Lost()) palette_->HideFromScreen();
    palette_->Release();
    palette_ = nullptr;
}

HRESULT Surface::GetPixelFormat(LPDDPIXELFORMAT format) {
    return Call("IDirectDrawSurface::GetPixelFormat", Args(format), [&]() -> HRESULT {
        if (!format) return DDERR_INVALIDPARAMS;
        if (Lost()) return DDERR_SURFACELOST;
        *format = DescribePixelFormat(Depth());
        return DD_OK;
    });
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC desc) {
    return Call("IDirectDrawSurface::GetSurfaceDesc", Args(desc), [&]() -> HRESULT {
        // The caller must fill in dwSize beforehand; a structure of another size is refused before
        // anything is written to it.
        if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
        if (Lost()) return DDERR_SURFACELOST;
        const PixelView pixels = ReadPixels();
        DescribeSurface(pixels.width, pixels.height, Depth(), desc);
        // Flags are added to those DescribeSurface set, so it has to run first. The key and back
        // buffer fields are filled only when their flag is set.
        desc->dwFlags |= DDSD_CAPS;
        desc->ddsCaps.dwCaps = caps_;
        if (sourceKey_) {
            desc->dwFlags |= DDSD_CKSRCBLT;
            desc->ddckCKSrcBlt = DDCOLORKEY{sourceKey_->low, sourceKey_->high};
        }
        if (!backBuffers_.empty()) {
            desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
            desc->dwBackBufferCount = static_cast<DWORD>(backBuffers_.size());
        }
        return DD_OK;
    });
}

HRESULT Surface::SetClipper(LPDIRECTDRAWCLIPPER clipper) {
    return Call("IDirectDrawSurface::SetClipper", Args(clipper), [&]() -> HRESULT {
        if (Lost()) return DDERR_SURFACELOST;
        auto* next = static_cast<Clipper*>(clipper);
        // Referencing the new clipper first keeps it alive when it is the one already attached.
        // Null simply detaches.
        if (next) next->AddRef();
        if (clipper_) clipper_->Release();
        clipper_ = next;
        return DD_OK;
    });
}

}  // namespace plat::ddraw
