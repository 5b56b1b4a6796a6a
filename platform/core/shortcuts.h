// The shortcuts the layer takes for speed alone. Each gives the pixels the
// plain way gives, only sooner:
//  - the write history (core/write_history.h): a copy that would change
//    nothing is not made, and a fill writes only where the pixels may not
//    hold its colour already;
//  - opaque runs (ddraw/opaque_runs.h): a colour-keyed blit copies the runs
//    of opaque pixels it found once, instead of testing every pixel;
//  - the X shared-memory presenter (host/sdl/x11/): the X server reads an
//    unscaled window straight from the virtual screen;
//  - the copy of a frame onto the screen that writes and reports only the
//    span of each row that differs (ddraw/blit.h): plain, it copies every
//    row and reports it whole;
//  - the AVX2 pixel loops (core/pixels.cpp, and the Wayland window's copy
//    of a frame, host/wayland/opaque_copy.cpp).
// CORVANEL_PLAIN=1 turns every one of them off, so one run tells whether a
// wrong picture comes from a shortcut.
#pragma once

namespace plat {

// False under CORVANEL_PLAIN; read once, at the first call.
bool TakeShortcuts();

}  // namespace plat
