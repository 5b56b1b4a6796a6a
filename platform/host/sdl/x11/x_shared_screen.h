// The virtual screen's shared segment attached to the X server, so a
// window's part of it can be put on the window with no copy on our side.
// Only where the window's visual stores pixels as the screen does: 24-bit
// direct colour laid out as 0x00RRGGBB (SDL gives a direct-colour visual an
// identity colour map, as for its own framebuffer) for a direct-colour
// screen, an 8-bit visual whose map holds the screen's palette (x_colors.h)
// for an 8-bit one. Attach fails otherwise, and when the server cannot
// reach the segment (a server on another machine): the caller then copies.
#pragma once

#include "core/pixels.h"
#include "host/sdl/x11/x_window_parts.h"

#include <X11/extensions/XShm.h>

namespace plat::host {

class XSharedScreen {
public:
    explicit XSharedScreen(XWindow::Parts& window);
    ~XSharedScreen();
    XSharedScreen(const XSharedScreen&) = delete;
    XSharedScreen& operator=(const XSharedScreen&) = delete;

    // Attaches the segment `screen` lies in, unless it already is. False
    // when it cannot be shown this way.
    bool Attach(const PixelView& screen);
    // Puts `from` (screen coordinates) at (x, y) of the window and waits
    // until the server has read it, so the pixels may change again.
    bool Put(const RECT& from, int x, int y);

private:
    void Detach();

    XWindow::Parts& window_;
    GC gc_ = nullptr;
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
    bool refused_ = false;  // once: copying from then on
};

}  // namespace plat::host
