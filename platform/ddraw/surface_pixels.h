// The pixels a surface owns, and what keyed blits from them remember. Every
// write to the pixels first asks for them through Write() or Lend(), which
// forget what was remembered, so no writer can leave it stale.
#pragma once

#include "core/pixels.h"
#include "ddraw/blit.h"
#include "ddraw/opaque_runs.h"

#include <optional>

namespace plat::ddraw {

class SurfacePixels {
public:
    SurfacePixels() = default;
    explicit SurfacePixels(PixelStorage storage) : storage_(std::move(storage)) {}

    PixelFormat Format() const { return storage_.Format(); }
    PixelView Read(const ColorTable* colors) const { return storage_.View(colors); }
    PixelView Write(const ColorTable* colors);
    // For a device context, which may write at any time until Return().
    PixelView Lend(const ColorTable* colors);
    void Return();
    // The pixels are gone.
    void Drop();

    // The opaque runs for `key`, found now if need be; null when they are
    // not worth using or the pixels are lent or gone.
    const OpaqueRuns* Runs(const ColorTable* colors, KeyRange key);

private:
    PixelStorage storage_;
    bool lent_ = false;
    std::optional<OpaqueRuns> runs_;
};

}  // namespace plat::ddraw
