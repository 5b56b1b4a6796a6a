// The virtual screen's shared segment attached to the X server, so a
// window's part of it can be put on the window with no copy on our side.
// Only for a window SDL shows through X11 on a 24-bit visual laid out as our
// pixels are (SDL gives a direct-colour one an identity colour map, as for
// its own framebuffer); Attach fails otherwise and the caller copies.
#pragma once

#include "core/pixels.h"

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace plat::host {

class XSharedScreen {
public:
    explicit XSharedScreen(SDL_Window* window);
    ~XSharedScreen();
    XSharedScreen(const XSharedScreen&) = delete;
    XSharedScreen& operator=(const XSharedScreen&) = delete;

    // Attaches the segment `screen` lies in, unless it already is. False
    // when it cannot be shown this way.
    bool Attach(const PixelView& screen);
    // Puts `from` (screen coordinates) at (x, y) of the window and waits
    // until the server has read it, so the pixels may change again.
    bool Put(const RECT& from, int x, int y);
    // Fills the window's top-left `width` x `height` with black.
    bool Clear(int width, int height);
    // Row y of the attached screen as the server sees it: still readable
    // after the screen moved to other pixels.
    const uint32_t* Row(int y) const;

private:
    struct Connection;
    void Detach();

    std::unique_ptr<Connection> x_;
};

}  // namespace plat::host
