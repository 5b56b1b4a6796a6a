// Xlib's view of an XWindow (x_window.h), for this folder's code alone: the
// rest of the backend never sees Xlib's names or macros.
#pragma once

#include "host/sdl/x11/x_window.h"
#include "host/sdl/x11/x_colors.h"

#include <X11/Xlib.h>

#include <memory>

namespace plat::host {

struct XWindow::Parts {
    Display* display = nullptr;  // SDL's connection
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    int visualClass = 0;
    int cells = 0;  // entries of the visual's colour map
    // Made on the first use by a presenter on an indexed visual.
    std::unique_ptr<XColors> colors;
    XColors& Colors();
};

}  // namespace plat::host
