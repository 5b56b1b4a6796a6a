/*
 * Opens the connection to the compositor, binds the globals it offers and keeps the outputs,
 * keyboard and pointer up to date as events arrive. Connect hangs the registry listener and makes
 * two round trips; Global and the listeners it adds fill in the members while Dispatch hands out
 * the events. So the callbacks given to OnOutputsChanged and OnKeyboard mostly run inside
 * Dispatch, on its caller's thread. A failed read, write or wait goes through Fail, which sets
 * lost_ for good; after that Dispatch and Flush return false at once.
 */
#include "host/wayland/wayland_display.h"

#include "core/environment.h"

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"
#include "xdg-shell-client.h"

#include <poll.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat::host::wayland {
namespace {

// The size the cursor theme is loaded at. The cursor surface sets no buffer scale, so it stays at
// the default of one buffer pixel per surface unit.
constexpr int kCursorSize = 24;
// How long a compositor may take to answer as the game starts; a loaded
// machine's answers in well under a second.
constexpr int kAnswerMs = 10000;

// Binding above the offered version is a protocol error, and binding above the wanted one could
// bring events for which the listeners have no handler. A wl_seat offered at 9 is bound at 5, one
// offered at 3 is bound at 3.
template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// A compositor may treat a window whose program leaves pings unanswered as hung. The pong is only
// queued here; the next flush sends it.
void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {&Ping};

// The empty handlers fill slots in the listener tables: libwayland aborts the program when an
// event arrives for a null slot, so they must stay even though they do nothing.
void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {
}
void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    // A compositor may list modes that are not in use; taking one of those would give Scale120 the
    // wrong width.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* output = static_cast<Output*>(data);
    output->width = width;
    output->height = height;
}
// Kept at 1 or more, so Scale120's fallback never falls below 120.
void OutputScale(void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->scale = std::max(1, factor); }
void OutputName(void*, wl_output*, const char*) {}
void OutputDescription(void*, wl_output*, const char*) {}

void LogicalPosition(void*, zxdg_output_v1*, int32_t, int32_t) {}
void LogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
    auto* output = static_cast<Output*>(data);
    output->logicalWidth = width;
    output->logicalHeight = height;
}
void DescribedName(void*, zxdg_output_v1*, const char*) {}
void DescribedDescription(void*, zxdg_output_v1*, const char*) {}

// Pointer events other than enter are dropped. The seat is bound at version 5 at most and the
// pointer inherits that, so the last handler, for an event of a later version, only fills its
// slot.
void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
void PointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void PointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void PointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

void SeatName(void*, wl_seat*, const char*) {}

}  // namespace

int Output::Scale120() const {
    // A compositor that lays its outputs out in their own pixels (mutter,
    // unless its fractional scaling is on) tells the mode as the logical
    // size, and enlarges each surface by the whole scale.
    const bool laidOutInPixels = logicalWidth == width && logicalHeight == height;
    // The logical sizes stay 0 without an xdg-output manager, and this test then also keeps the
    // division below from dividing by zero.
    if (logicalWidth > 0 && width > 0 && !laidOutInPixels) {
        // Half the divisor is added to round to the nearest. A mode 2560 wide shown as 1707 units
        // gives (307200 + 853) / 1707 = 180, a scale of 1.5; plain division would give 179.
        return std::max(1, (width * 120 + logicalWidth / 2) / logicalWidth);
    }
    return scale * 120;
}

// Also clears up after a Connect that failed halfway, hence the test before each handle. Without a
// display nothing else was ever created.
WaylandDisplay::~WaylandDisplay() {
    if (!display_) return;
    for (auto& output : outputs_) {
        if (output->described) zxdg_output_v1_destroy(output->described);
        // The release request, which tells the compositor the output is no longer used, exists
        // only from version 3 of wl_output. Sending it to an older one would be a protocol error,
        // so there only the client's own handle is freed.
        if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
            wl_output_release(output->output);
        } else {
            wl_output_destroy(output->output);
        }
    }
    // The surface goes before the theme, which owns the buffer attached to it.
    if (cursorSurface_) wl_surface_destroy(cursorSurface_);
    if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
    if (keyboard_) wl_keyboard_destroy(keyboard_);
    if (pointer_) wl_pointer_destroy(pointer_);
    if (seat_) wl_seat_destroy(seat_);
    if (outputManager_) zxdg_output_manager_v1_destroy(outputManager_);
    if (decorations_) zxdg_decoration_manager_v1_destroy(decorations_);
    if (fractionalScales_) wp_fractional_scale_manager_v1_destroy(fractionalScales_);
    if (viewporter_) wp_viewporter_destroy(viewporter_);
    if (wmBase_) xdg_wm_base_destroy(wmBase_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    // Last, since the handles above belong to this connection and destroying several of them
    // queues a request on it.
    wl_display_disconnect(display_);
}

// On failure the handles made so far stay in the members for the destructor. `*lacking` turns true
// only when the compositor answered but misses a needed global, which tells that case from a
// refused, closed or silent connection.
bool WaylandDisplay::Connect(bool seatNeeded, std::string* error, bool* lacking) {
    *lacking = false;
    display_ = wl_display_connect(nullptr);
    if (!display_) {
        const char* name = env::Get(env::Variable::WaylandDisplay);
        *error = std::string("no display: cannot connect to WAYLAND_DISPLAY=\"") + (name ? name : "") +
                 "\": " + std::strerror(errno);
        return false;
    }
    registry_ = wl_display_get_registry(display_);
    static const wl_registry_listener kListener = {&WaylandDisplay::Global, &WaylandDisplay::GlobalGone};
    wl_registry_add_listener(registry_, &kListener, this);
    // The globals, then what the outputs and the seat say of themselves,
    // from a compositor that answers: one that took the connection and hangs
    // is not waited for without end.
    for (int round = 0; round < 2; ++round) {
        // The time limit holds for each round by itself, so a slow compositor can take up to twice
        // kAnswerMs before this gives up. When RoundTrip fails, lost_ tells a closed connection
        // from a silent one.
        if (!RoundTrip(kAnswerMs)) {
            *error = lost_ ? "no display: the compositor closed the connection as it started"
                           : "no display: the compositor did not answer in " + std::to_string(kAnswerMs / 1000) + " s";
            return false;
        }
    }
    // Names the first one missing, in this order. The viewporter, fractional scale, decoration and
    // xdg-output globals are optional, and their members simply stay null.
    const char* missing = !compositor_           ? "wl_compositor"
                          : !shm_                ? "wl_shm"
                          : !wmBase_             ? "xdg_wm_base"
                          : !seat_ && seatNeeded ? "wl_seat"
                                                 : nullptr;
    if (missing) {
        *lacking = true;
        *error = std::string("wayland: the compositor offers no ") + missing + ", which a window needs";
        return false;
    }
    return true;
}

// Runs once for each global the compositor announces, in whatever order it likes and also after
// Connect has returned, as when a monitor is plugged in. Interfaces not named here are ignored.
void WaylandDisplay::Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* self = static_cast<WaylandDisplay*>(data);
    const std::string offered = interface;
    if (offered == wl_compositor_interface.name) {
        self->compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (offered == wl_shm_interface.name) {
        self->shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (offered == xdg_wm_base_interface.name) {
        self->wmBase_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(self->wmBase_, &kWmBaseListener, self);
    } else if (offered == wl_seat_interface.name && !self->seat_) {
        // A compositor may offer several seats; the first one announced is kept and later ones are
        // passed over.
        self->seat_ = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
        static const wl_seat_listener kSeatListener = {&WaylandDisplay::SeatCapabilities, &SeatName};
        wl_seat_add_listener(self->seat_, &kSeatListener, self);
    } else if (offered == wl_output_interface.name) {
        self->AddOutput(name, version);
    } else if (offered == wp_viewporter_interface.name) {
        self->viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (offered == wp_fractional_scale_manager_v1_interface.name) {
        self->fractionalScales_ =
            Bind<wp_fractional_scale_manager_v1>(registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (offered == zxdg_decoration_manager_v1_interface.name) {
        self->decorations_ =
            Bind<zxdg_decoration_manager_v1>(registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
    } else if (offered == zxdg_output_manager_v1_interface.name) {
        self->outputManager_ =
            Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 2);
        // Outputs announced before this manager could not be described when they were added, so
        // they are caught up here; later ones are described by AddOutput.
        for (auto& output : self->outputs_) self->Describe(*output);
    }
}

void WaylandDisplay::GlobalGone(void* data, wl_registry*, uint32_t name) {
    auto* self = static_cast<WaylandDisplay*>(data);
    auto& outputs = self->outputs_;
    auto found = std::find_if(outputs.begin(), outputs.end(), [&](const auto& output) { return output->name == name; });
    // The number may belong to any kind of global, and only outputs are tracked for removal.
    if (found == outputs.end()) return;
    if ((*found)->described) zxdg_output_v1_destroy((*found)->described);
    wl_output_destroy((*found)->output);
    outputs.erase(found);
    // Told after the erase, so the callback sees the list without this output. Pointers to it from
    // Find or Outputs are dangling by now.
    self->Changed();
}

// The listeners keep a raw pointer to the Output, which is why the list holds unique_ptrs: the
// object stays put when the vector grows or drops another entry.
void WaylandDisplay::AddOutput(uint32_t name, uint32_t version) {
    auto output = std::make_unique<Output>();
    output->display = this;
    output->name = name;
    output->output = Bind<wl_output>(registry_, name, &wl_output_interface, version, 4);
    static const wl_output_listener kListener = {&OutputGeometry, &OutputMode, &WaylandDisplay::OutputDone,
                                                 &OutputScale,    &OutputName, &OutputDescription};
    wl_output_add_listener(output->output, &kListener, output.get());
    Describe(*output);
    outputs_.push_back(std::move(output));
}

// The compositor sends done after a batch of output events, so the callback sees the new mode and
// scale together rather than half changed.
void WaylandDisplay::OutputDone(void* data, wl_output*) { static_cast<Output*>(data)->display->Changed(); }

// Its logical size, where the compositor tells it.
void WaylandDisplay::Describe(Output& output) {
    // Called both when an output is added and when the manager turns up, so whichever comes second
    // does the work and a repeated call does nothing.
    if (!outputManager_ || output.described) return;
    // Its own done, which a compositor may send after wl_output's.
    static const zxdg_output_v1_listener kDescribedListener = {
        &LogicalPosition, &LogicalSize,
        [](void* data, zxdg_output_v1*) { static_cast<Output*>(data)->display->Changed(); }, &DescribedName,
        &DescribedDescription};
    output.described = zxdg_output_manager_v1_get_xdg_output(outputManager_, output.output);
    zxdg_output_v1_add_listener(output.described, &kDescribedListener, &output);
}

void WaylandDisplay::Changed() {
    // No callback is set while outputs are first learned unless one was given before Connect, and
    // calling an empty std::function would throw.
    if (outputsChanged_) outputsChanged_();
}

// Compares handles, not registry numbers. The result is good until GlobalGone removes that output.
const Output* WaylandDisplay::Find(wl_output* output) const {
    for (const auto& known : outputs_) {
        if (known->output == output) return known.get();
    }
    return nullptr;
}

void WaylandDisplay::OnKeyboard(std::function<void(wl_keyboard*)> keyboard) {
    keyboardChanged_ = std::move(keyboard);
    // Connect's second round trip usually brings the keyboard before anyone has asked for it, so a
    // late asker is given it at once instead of waiting for a change that may never come.
    if (keyboard_ && keyboardChanged_) keyboardChanged_(keyboard_);
}

// Each event carries the seat's full set of capabilities, not a change. Comparing it with the
// handles already held makes a repeated event harmless.
void WaylandDisplay::SeatCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* self = static_cast<WaylandDisplay*>(data);
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (keyboard && !self->keyboard_) {
        self->keyboard_ = wl_seat_get_keyboard(seat);
        if (self->keyboardChanged_) self->keyboardChanged_(self->keyboard_);
    } else if (!keyboard && self->keyboard_) {
        // Told before the handle is destroyed, so the receiver can let go of it while it is still
        // valid.
        if (self->keyboardChanged_) self->keyboardChanged_(nullptr);
        wl_keyboard_destroy(self->keyboard_);
        self->keyboard_ = nullptr;
    }
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (pointer && !self->pointer_) {
        self->pointer_ = wl_seat_get_pointer(seat);
        static const wl_pointer_listener kListener = {&WaylandDisplay::PointerEnter,
                                                      &PointerLeave,
                                                      &PointerMotion,
                                                      &PointerButton,
                                                      &PointerAxis,
                                                      &PointerFrame,
                                                      &PointerAxisSource,
                                                      &PointerAxisStop,
                                                      &PointerAxisDiscrete,
                                                      &PointerAxisValue120};
        wl_pointer_add_listener(self->pointer_, &kListener, self);
    } else if (!pointer && self->pointer_) {
        wl_pointer_destroy(self->pointer_);
        self->pointer_ = nullptr;
    }
}

// The theme's arrow; none when there is no cursor theme to be had.
void WaylandDisplay::PointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface*, wl_fixed_t,
                                  wl_fixed_t) {
    auto* self = static_cast<WaylandDisplay*>(data);
    // Loaded when the pointer first enters, and tried again at each later entry if that failed.
    // The null name asks for the default theme.
    if (!self->cursorTheme_) self->cursorTheme_ = wl_cursor_theme_load(nullptr, kCursorSize, self->shm_);
    wl_cursor* cursor = nullptr;
    if (self->cursorTheme_) {
        cursor = wl_cursor_theme_get_cursor(self->cursorTheme_, "default");
        // Themes differ in what they call the arrow; this is the traditional X name.
        if (!cursor) cursor = wl_cursor_theme_get_cursor(self->cursorTheme_, "left_ptr");
    }
    if (!cursor || cursor->image_count == 0) {
        // A null surface hides the pointer over the window. Without any answer to the enter event,
        // the cursor image would be undefined.
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
        return;
    }
    // Only the first image is used, so an animated cursor stands still.
    wl_cursor_image* image = cursor->images[0];
    if (!self->cursorSurface_) self->cursorSurface_ = wl_compositor_create_surface(self->compositor_);
    // The buffer belongs to the theme and must not be destroyed here.
    wl_surface_attach(self->cursorSurface_, wl_cursor_image_get_buffer(image), 0, 0);
    wl_surface_damage(self->cursorSurface_, 0, 0, static_cast<int32_t>(image->width),
                      static_cast<int32_t>(image->height));
    wl_surface_commit(self->cursorSurface_);
    // The serial has to be that of this enter event, or the compositor ignores the request; so the
    // cursor is set anew at every entry, while the surface is reused.
    wl_pointer_set_cursor(pointer, serial, self->cursorSurface_, static_cast<int32_t>(image->hotspot_x),
                          static_cast<int32_t>(image->hotspot_y));
}

// Returns false in every case, so callers can return its result directly. The first reason is
// kept: later failures are mostly consequences of it.
bool WaylandDisplay::Fail(const char* what) {
    if (lost_) return false;
    lost_ = true;
    const char* name = env::Get(env::Variable::WaylandDisplay);
    lostReason_ = std::string("the connection to the Wayland compositor \"") + (name ? name : "wayland-0") + "\" ";
    const int protocol = wl_display_get_error(display_);
    // A compositor that exits shows up as no error, a broken pipe or a reset, all told as closed.
    // Anything else, such as EPROTO after a bad request, is told with its step and error text.
    if (protocol && protocol != EPIPE && protocol != ECONNRESET) {
        lostReason_ += std::string("failed (") + what + ": " + std::strerror(protocol) + ")";
    } else {
        lostReason_ += "was closed";
    }
    return false;
}

// The compositor answers a sync only after handling the requests sent before it, so the callback
// firing means their direct replies have been dispatched too.
bool WaylandDisplay::RoundTrip(int timeoutMs) {
    bool answered = false;
    wl_callback* sync = wl_display_sync(display_);
    static const wl_callback_listener kListener = {
        [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(sync, &kListener, &answered);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!answered && !lost_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // Dispatch returns after any event, not just the awaited one, so the remaining time is
        // worked out afresh each turn. It must be above 0 here: a negative timeout would make poll
        // wait for ever.
        if (left <= 0 || !Dispatch(static_cast<int>(left))) break;
    }
    // Needed after a timeout too: the listener points at `answered` on this stack frame, and a
    // late reply would otherwise write to it after the return.
    wl_callback_destroy(sync);
    return answered;
}

bool WaylandDisplay::Flush() {
    if (lost_) return false;
    // EAGAIN means the socket is full; the unsent rest stays queued for a later flush.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) return Fail("sending");
    return true;
}

// True means only that the connection still stands: a timeout or a signal gives true as well, so
// callers that wait for something must check for it themselves, as RoundTrip does.
bool WaylandDisplay::Dispatch(int timeoutMs) {
    if (lost_) return false;
    // Preparing fails while events are still queued. They are handled first, or poll could sleep
    // with work already in memory. Once it succeeds, each path must either read or cancel.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) return Fail("handling");
    }
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        return Fail("sending");
    }
    pollfd watched{wl_display_get_fd(display_), POLLIN, 0};
    const int ready = poll(&watched, 1, timeoutMs);
    // A hang-up also makes poll return above 0; the read then fails and reports it.
    if (ready > 0) {
        if (wl_display_read_events(display_) < 0) return Fail("reading");
    } else {
        wl_display_cancel_read(display_);
        if (ready < 0 && errno != EINTR) return Fail("waiting");
    }
    // Reading only queues the events; the listeners run here.
    if (wl_display_dispatch_pending(display_) < 0) return Fail("handling");
    return true;
}

}  // namespace plat::host::wayland
