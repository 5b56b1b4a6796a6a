// One visible top-level window as an xdg_toplevel: its picture in wl_shm
// buffers laid out in the output's own pixels (picture_layout.h), full
// screen at the compositor's word, and the compositor's close.
//
// Each present copies from the virtual screen into the buffer it draws in
// only what changed since that buffer was last shown (of each row, the
// columns from the first change to the last), and damages only this
// frame's; a frame is drawn at most once per frame callback, the changes in
// between gathered, so the game's ticks never wait for the compositor.
// LIMITATIONS: the compositor places the window; its position on the
// virtual screen goes unheard. At most three buffers: while the compositor
// holds all of them the picture waits for one to come back.
// DEPENDENCIES: libwayland-client; viewporter and fractional scaling where
// offered, wl_output's whole scale elsewhere.
#pragma once

#include "core/pixels.h"
#include "core/screen_changes.h"
#include "host/backend.h"
#include "host/wayland/picture_layout.h"
#include "host/wayland/row_ranges.h"
#include "host/wayland/shm_buffer.h"
#include "host/wayland/wayland_display.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct xdg_surface;
struct xdg_toplevel;
struct wp_viewport;
struct wp_fractional_scale_v1;
struct zxdg_toplevel_decoration_v1;

namespace plat::host::wayland {

class WaylandWindow {
public:
    // `windowScale`: logical units per picture pixel when the compositor
    // leaves the size to the window, 0: the largest whole number of output
    // pixels at which the window fits its output. `closed` runs on the
    // compositor's close.
    WaylandWindow(WaylandDisplay& display, const TopLevelWindow& top, int windowScale, bool fullScreen,
                  std::function<void()> closed);
    ~WaylandWindow();
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;

    void Retitle(const std::string& title);
    void Present(const PixelView& screen, const RECT& windowRect, const ScreenChanges& changes);
    void SetFullScreen(bool fullScreen);
    // The outputs changed: the picture is laid out anew if its scale did.
    void OutputsChanged();
    // Draws what waits, if the compositor is ready for a frame.
    void DrawIfDue();
    // Before the first configure, while the compositor readies the window:
    // makes the first buffer, so that the first frame waits only for its
    // copy.
    void MakeFirstBuffer();
    // Whether a frame has gone to the compositor.
    bool Shown() const { return shown_; }

    // Where the picture is, for tests of the layout through the backend.
    const PictureLayout& Layout() const { return layout_; }

private:
    static void Configure(void* data, xdg_surface* surface, uint32_t serial);
    static void ToplevelConfigure(void* data, xdg_toplevel* toplevel, int32_t width, int32_t height, wl_array* states);
    static void ToplevelClose(void* data, xdg_toplevel* toplevel);
    static void Enter(void* data, wl_surface* surface, wl_output* output);
    static void Leave(void* data, wl_surface* surface, wl_output* output);
    static void PreferredScale(void* data, wp_fractional_scale_v1* scale, uint32_t scale120);
    static void FrameDone(void* data, wl_callback* callback, uint32_t time);

    int Scale120() const;
    const Output* OnOutput() const;
    int WindowBlock(int scale120) const;
    void LayOut();
    void ReadRow(int y, int left, int right, uint32_t* out) const;
    ShmBuffer* FreeBuffer();
    void Draw(ShmBuffer& buffer);
    void Damage(const ShmBuffer& buffer);

    WaylandDisplay& display_;
    std::function<void()> closed_;
    const int windowScale_;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fractionalScale_ = nullptr;
    wl_callback* frame_ = nullptr;

    // The compositor's size for the window (0: the window's own) and state.
    int askedWidth_ = 0, askedHeight_ = 0;
    bool configured_ = false;
    bool shown_ = false;
    bool fullScreenAsked_ = false;  // the compositor is to give the size
    int preferred120_ = 0;          // fractional scaling's, 0: none told
    wl_output* on_ = nullptr;       // the output it last entered

    // The virtual screen and the window's place on it, as last presented:
    // the screen is made once and outlives every window, and a frame drawn
    // later than its present reads what it holds then, which is newer. What
    // of the window is not shown yet.
    PixelView screen_;
    RECT rect_{0, 0, 0, 0};
    int width_ = 0, height_ = 0;
    RowRanges unshown_;
    std::vector<uint32_t> row_;  // one row read before it is enlarged
    bool relaidOut_ = false;     // the whole buffer is damaged and drawn at the next frame

    PictureLayout layout_;
    int layoutScale120_ = 0;
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
};

}  // namespace plat::host::wayland
