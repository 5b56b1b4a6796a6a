/*
 * Hands out views of a surface's pixels and keeps one scan of opaque runs at hand between keyed
 * blits, until a write, loan or drop discards it.
 */
#include "ddraw/surface_pixels.h"

#include "core/shortcuts.h"

namespace plat::ddraw {

PixelView SurfacePixels::Write(const ColorTable* colors) {
    runs_.reset();
    return storage_.View(colors);
}

PixelView SurfacePixels::Lend(const ColorTable* colors) {
    lent_ = true;
    return Write(colors);
}

void SurfacePixels::Return() {
    lent_ = false;
    runs_.reset();
}

void SurfacePixels::Drop() {
    storage_ = PixelStorage();
    lent_ = false;
    runs_.reset();
}

const OpaqueRuns* SurfacePixels::Runs(const ColorTable* colors, KeyRange key) {
    if (lent_ || !storage_.Valid() || !TakeShortcuts()) return nullptr;
    if (!runs_ || !runs_->Matches(key)) runs_.emplace(storage_.View(colors), key);
    // A scan that proves not worthwhile stays stored too, so later blits with the same key don't
    // repeat it.
    return runs_->Worthwhile() ? &*runs_ : nullptr;
}

}  // namespace plat::ddraw
