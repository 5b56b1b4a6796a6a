// The connection to the compositor: the globals the backend uses, the
// outputs as they are described, the seat's keyboard and pointer, and the
// wait on the connection.
//
// LIMITATIONS: the pointer shows the cursor theme's default arrow over the
// window; the keyboard is handed to whoever asked for it (wayland_keyboard.h).
// DEPENDENCIES: libwayland-client, libwayland-cursor.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct xdg_wm_base;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct zxdg_decoration_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct wl_cursor_theme;

namespace plat::host::wayland {

class WaylandDisplay;

struct Output {
    WaylandDisplay* display = nullptr;
    wl_output* output = nullptr;
    uint32_t name = 0;
    zxdg_output_v1* described = nullptr;
    int scale = 1;                            // wl_output's whole scale
    int width = 0, height = 0;                // its current mode, in pixels
    int logicalWidth = 0, logicalHeight = 0;  // in the compositor's units (xdg-output), 0 if not told

    // Its scale in 120ths: the mode against the logical size where both are
    // known and differ (a fractional scale a compositor without fractional
    // scaling rounds up in wl_output), else the whole scale.
    int Scale120() const;
};

class WaylandDisplay {
public:
    WaylandDisplay() = default;
    ~WaylandDisplay();
    WaylandDisplay(const WaylandDisplay&) = delete;
    WaylandDisplay& operator=(const WaylandDisplay&) = delete;

    // Connects and learns the globals and the outputs. False with the one
    // line to say: no compositor to connect to, or one that lacks what a
    // window needs (xdg_wm_base, wl_shm, and a seat when `seatNeeded`:
    // `*lacking`).
    bool Connect(bool seatNeeded, std::string* error, bool* lacking);

    wl_display* Display() const { return display_; }
    wl_compositor* Compositor() const { return compositor_; }
    wl_shm* Shm() const { return shm_; }
    xdg_wm_base* WmBase() const { return wmBase_; }
    wp_viewporter* Viewporter() const { return viewporter_; }
    wp_fractional_scale_manager_v1* FractionalScales() const { return fractionalScales_; }
    zxdg_decoration_manager_v1* Decorations() const { return decorations_; }

    const std::vector<std::unique_ptr<Output>>& Outputs() const { return outputs_; }
    // The output `output` describes; null when it is not one of ours.
    const Output* Find(wl_output* output) const;

    // Told when an output is described anew, comes or goes.
    void OnOutputsChanged(std::function<void()> changed) { outputsChanged_ = std::move(changed); }
    // Told when the seat gains its keyboard (the handle) or loses it (null).
    void OnKeyboard(std::function<void(wl_keyboard*)> keyboard);

    // Sends what is queued, waits up to `timeoutMs` (-1: for ever) for the
    // compositor and handles what it sent. False once the connection is
    // gone, with the reason in LostReason().
    bool Dispatch(int timeoutMs);
    // Sends what is queued without waiting; false once the connection is gone.
    bool Flush();
    bool Lost() const { return lost_; }
    const std::string& LostReason() const { return lostReason_; }

private:
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void GlobalGone(void* data, wl_registry* registry, uint32_t name);
    static void SeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities);
    static void PointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                             wl_fixed_t y);
    static void OutputDone(void* data, wl_output* output);
    void AddOutput(uint32_t name, uint32_t version);
    void Describe(Output& output);
    void Changed();
    bool Fail(const char* what);
    // What was asked so far answered, within `timeoutMs`.
    bool RoundTrip(int timeoutMs);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_cursor_theme* cursorTheme_ = nullptr;
    wl_surface* cursorSurface_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractionalScales_ = nullptr;
    zxdg_decoration_manager_v1* decorations_ = nullptr;
    zxdg_output_manager_v1* outputManager_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::function<void()> outputsChanged_;
    std::function<void(wl_keyboard*)> keyboardChanged_;
    bool lost_ = false;
    std::string lostReason_;
};

}  // namespace plat::host::wayland
