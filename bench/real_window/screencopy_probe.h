// One pixel of a wlroots compositor's output, read through its screen-copy
// protocol on a connection kept open: a look costs one of the output's
// frames and no process, where grim costs a process, its connection and a
// PNG file each time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct wl_buffer;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct zwlr_screencopy_manager_v1;

namespace bench_figures {

class ScreencopyProbe {
public:
    // What the compositor says of one copy.
    struct Frame;

    ScreencopyProbe() = default;
    ScreencopyProbe(const ScreencopyProbe&) = delete;
    ScreencopyProbe& operator=(const ScreencopyProbe&) = delete;
    ~ScreencopyProbe();

    // `socket`: the compositor's socket, a full path.
    bool Connect(const std::string& socket, std::string* error);
    // The pixel at (x, y) of the first output, in its own pixels, as
    // 0xRRGGBB; false when the compositor sends none within `timeoutMs`.
    bool Look(int x, int y, uint32_t* rgb, int timeoutMs = 2000);

private:
    bool Buffer(uint32_t format, uint32_t width, uint32_t height, uint32_t stride);
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    static void GlobalGone(void*, wl_registry*, uint32_t) {}

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_output* output_ = nullptr;
    zwlr_screencopy_manager_v1* manager_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    void* pixels_ = nullptr;
    size_t bytes_ = 0;
    uint32_t format_ = 0, width_ = 0, stride_ = 0;
};

}  // namespace bench_figures
