// An SDL window on X11 as the X server knows it, for the presenters that
// talk to the server themselves (x_presenters.h): SDL's connection, the
// window, how its visual stores pixels and, on a visual of palette indices,
// the window's colours (x_colors.h). Xlib stays inside this folder.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace plat::host {

class XWindow {
public:
    // Null off X11, or when SDL does not say which window it made.
    static std::unique_ptr<XWindow> Of(SDL_Window* window);
    ~XWindow();
    XWindow(const XWindow&) = delete;
    XWindow& operator=(const XWindow&) = delete;

    // The visual stores palette indices (PseudoColor, GrayScale,
    // StaticColor, StaticGray): SDL makes neither a surface nor a renderer
    // for it, and only the X presenters can show the window.
    bool Indexed() const;
    // 32-bit 0x00RRGGBB pixels, as the screen's direct-colour ones are.
    bool Xrgb() const;
    // What the visual is, for the one line that says it cannot be served.
    std::string Describe() const;
    // Maps the window and returns once the server has it mapped, asking
    // again every so often: a window manager that is still starting drops
    // the requests it gets before it is ready (openbox does), and SDL, which
    // maps a window only if it is unmapped, then waits for the map without
    // end. False when the window is still unmapped after `timeoutMs`.
    bool MapWithin(int timeoutMs);

    struct Parts;  // Xlib's view, for this folder's code (x_window_parts.h)
    Parts& parts() { return *parts_; }

private:
    explicit XWindow(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

// The depth of the default screen of $DISPLAY, 0 when there is none: for a
// display whose pixel format SDL cannot name.
int XDisplayDepth();
// The id of the default visual of $DISPLAY's default screen when it stores
// palette indices, as SDL's hint for a window's visual writes it; empty
// otherwise. On such a screen SDL would take a direct-colour visual of as
// few bits, if there is one, and has neither a surface nor a renderer for it.
std::string XIndexedDefaultVisual();

}  // namespace plat::host
