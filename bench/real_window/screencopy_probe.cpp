/*
 * Reads one screen pixel from a Wayland compositor by asking it to copy a 1 x 1 region into shared
 * memory. Connect must succeed first, since Look uses the bound globals without testing them. Each
 * Look then waits twice on the same connection: for the buffer layout the compositor wants, and
 * for the copy into that buffer to finish. The listener callbacks only record events in a Frame,
 * and DispatchUntil pumps the connection until the awaited one has arrived. The shared buffer
 * outlives a Look and is replaced only when the layout changes.
 */
#include "real_window/screencopy_probe.h"

#include "wlr-screencopy-unstable-v1-client.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace bench_figures {

// What the compositor says of one copy.
struct ScreencopyProbe::Frame {
    uint32_t format = 0, width = 0, height = 0, stride = 0;
    bool offered = false, ready = false, failed = false;
};

namespace {

void OnBuffer(void* data, zwlr_screencopy_frame_v1*, uint32_t format, uint32_t width, uint32_t height,
              uint32_t stride) {
    auto* frame = static_cast<ScreencopyProbe::Frame*>(data);
    *frame = {format, width, height, stride, true, false, false};
}
void OnFlags(void*, zwlr_screencopy_frame_v1*, uint32_t) {}
void OnReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    static_cast<ScreencopyProbe::Frame*>(data)->ready = true;
}
void OnFailed(void* data, zwlr_screencopy_frame_v1*) { static_cast<ScreencopyProbe::Frame*>(data)->failed = true; }
// Four handlers suffice because the manager is bound at version 1; the protocol's later versions
// add events that would need entries here.
const zwlr_screencopy_frame_v1_listener kFrameListener = {&OnBuffer, &OnFlags, &OnReady, &OnFailed};

// Dispatches until `done` or `deadline`; false at the deadline or on a lost connection.
template <typename Done>
bool DispatchUntil(wl_display* display, std::chrono::steady_clock::time_point deadline, const Done& done) {
    while (!done()) {
        // prepare_read refuses while events are still queued, so those are dispatched first and it
        // is tried again.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) return false;
        }
        // The dispatching just above may have met the condition; polling now could wait for an
        // event that has already come. A prepared read must end in a read or a cancel.
        if (done()) {
            wl_display_cancel_read(display);
            return true;
        }
        // Requests sit in the client's buffer until flushed, and the compositor cannot answer one
        // it has not received.
        wl_display_flush(display);
        // The cast drops fractions: with 0.9 ms left the count is 0 and the wait ends.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            wl_display_cancel_read(display);
            return false;
        }
        pollfd watched{wl_display_get_fd(display), POLLIN, 0};
        if (poll(&watched, 1, static_cast<int>(left.count())) > 0) {
            if (wl_display_read_events(display) < 0) return false;
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) return false;
    }
    return true;
}

}  // namespace

// Null tests let this clean up after a Connect that stopped halfway. The connection goes last, as
// the other objects live on it.
ScreencopyProbe::~ScreencopyProbe() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (pixels_) munmap(pixels_, bytes_);
    if (manager_) zwlr_screencopy_manager_v1_destroy(manager_);
    if (output_) wl_output_destroy(output_);
    if (shm_) wl_shm_destroy(shm_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) wl_display_disconnect(display_);
}

bool ScreencopyProbe::Connect(const std::string& socket, std::string* error) {
    display_ = wl_display_connect(socket.c_str());
    if (!display_) {
        *error = "cannot connect to " + socket;
        return false;
    }
    registry_ = wl_display_get_registry(display_);
    static const wl_registry_listener kListener = {&ScreencopyProbe::Global, &ScreencopyProbe::GlobalGone};
    wl_registry_add_listener(registry_, &kListener, this);
    // The registry's globals are announced before the round trip completes, so a pointer still
    // null here means that global was not offered.
    if (wl_display_roundtrip(display_) < 0 || !shm_ || !output_ || !manager_) {
        *error = "the compositor offers no screen copies";
        return false;
    }
    return true;
}

void ScreencopyProbe::Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* self = static_cast<ScreencopyProbe*>(data);
    if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && !self->output_) {
        self->output_ = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
        self->manager_ = static_cast<zwlr_screencopy_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 1));
    }
}

// A buffer as the compositor asks for, kept from one look to the next.
bool ScreencopyProbe::Buffer(uint32_t format, uint32_t width, uint32_t height, uint32_t stride) {
    // Height is compared through the byte count: stride 4 and height 1 make 4 bytes, while height
    // 2 makes 8 and forces a new buffer.
    if (buffer_ && format == format_ && width == width_ && stride == stride_ && bytes_ == size_t{stride} * height) {
        return true;
    }
    if (buffer_) wl_buffer_destroy(buffer_);
    if (pixels_) munmap(pixels_, bytes_);
    buffer_ = nullptr;
    pixels_ = nullptr;
    bytes_ = size_t{stride} * height;
    format_ = format;
    width_ = width;
    stride_ = stride;
    const int fd = memfd_create("screencopy-probe", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(bytes_)) == 0) {
        pixels_ = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        // MAP_FAILED is not null, and the tests here and in the destructor rely on null for no
        // mapping.
        if (pixels_ == MAP_FAILED) pixels_ = nullptr;
    }
    if (pixels_) {
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(bytes_));
        buffer_ = wl_shm_pool_create_buffer(pool, 0, static_cast<int32_t>(width), static_cast<int32_t>(height),
                                            static_cast<int32_t>(stride), format);
        // The buffer keeps the pool's memory alive, and the mapping outlasts the descriptor closed
        // below.
        wl_shm_pool_destroy(pool);
    }
    close(fd);
    return buffer_ != nullptr;
}

bool ScreencopyProbe::Look(int x, int y, uint32_t* rgb, int timeoutMs) {
    // One deadline covers both waits, so a slow first answer leaves less time for the copy.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Frame frame;
    zwlr_screencopy_frame_v1* copy = zwlr_screencopy_manager_v1_capture_output_region(manager_, 0, output_, x, y, 1, 1);
    zwlr_screencopy_frame_v1_add_listener(copy, &kFrameListener, &frame);
    bool seen = DispatchUntil(display_, deadline, [&] { return frame.offered || frame.failed; }) && frame.offered &&
                (frame.format == WL_SHM_FORMAT_XRGB8888 || frame.format == WL_SHM_FORMAT_ARGB8888) &&
                Buffer(frame.format, frame.width, frame.height, frame.stride);
    if (seen) {
        zwlr_screencopy_frame_v1_copy(copy, buffer_);
        seen = DispatchUntil(display_, deadline, [&] { return frame.ready || frame.failed; }) && frame.ready;
    }
    // Destroyed on success and failure alike before returning, because its listener writes into
    // the local frame.
    zwlr_screencopy_frame_v1_destroy(copy);
    wl_display_flush(display_);
    // Either format keeps a pixel as 0xAARRGGBB in the machine's order.
    if (seen) *rgb = *static_cast<const uint32_t*>(pixels_) & 0xFFFFFFu;
    return seen;
}

}  // namespace bench_figures
