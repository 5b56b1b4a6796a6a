// LoadImageA: Windows bitmap files read from a path into GDI bitmaps.
#include "core/api_call.h"
#include "core/text_file.h"
#include "gdi/bmp_decoder.h"
#include "gdi/gdi_registry.h"

#include <windows.h>

#include <cstdio>
#include <utility>

namespace {

HBITMAP LoadBitmapFile(LPCSTR path) {
    std::vector<uint8_t> file;
    plat::ReadFailure failure;
    if (!plat::ReadWholeFile(path, {plat::FileKinds::kRegular, plat::gdi::MaxBmpFileBytes()}, &file, &failure)) {
        std::fprintf(stderr, "LoadImageA: cannot read \"%s\": %s\n", path, failure.reason.c_str());
        return nullptr;
    }
    std::string reason;
    plat::PixelStorage pixels = plat::gdi::DecodeBmp(file, &reason);
    if (!pixels.Valid()) {
        std::fprintf(stderr, "LoadImageA: \"%s\" is not a usable bitmap: %s\n", path, reason.c_str());
        return nullptr;
    }
    return static_cast<HBITMAP>(
        plat::gdi::GdiRegistry::Get().AddObject(plat::gdi::GdiObject{plat::gdi::Bitmap{std::move(pixels)}}));
}

}  // namespace

// Only bitmap files at their own size are offered; resources and icons are
// the window manager's (LoadIconA).
HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    return plat::Call("LoadImageA", HANDLE{}, plat::Args(instance, name, type, cx, cy, flags), [&]() -> HANDLE {
        if (instance || !name || IS_INTRESOURCE(name) || type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE) ||
            cx != 0 || cy != 0) {
            return nullptr;
        }
        return LoadBitmapFile(name);
    });
}
