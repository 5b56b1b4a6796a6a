// One picture buffer in memory shared with the compositor (wl_shm): XRGB
// pixels in a sealed memory file, opaque black when made. The compositor reads it
// from the commit that attaches it until it sends the release; meanwhile it
// is busy and never written.
#pragma once

#include "host/wayland/row_ranges.h"

#include <wayland-client.h>

#include <cstdint>
#include <memory>

namespace plat::host::wayland {

class ShmBuffer {
public:
    // Null when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> Create(wl_shm* shm, int width, int height, int pictureWidth, int pictureHeight);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t* Row(int y) const { return pixels_ + static_cast<size_t>(y) * width_; }
    wl_buffer* Handle() const { return buffer_; }

    bool Busy() const { return busy_; }
    // Attached and committed: the compositor's until it releases it.
    void Attached() { busy_ = true; }

    // What of the picture this buffer lacks (shown since it was last drawn
    // in): all of it at first.
    RowRanges& Stale() { return stale_; }

private:
    ShmBuffer(int width, int height, uint32_t* pixels, size_t bytes, wl_buffer* buffer, RowRanges stale);
    static void Released(void* data, wl_buffer* buffer);

    const int width_, height_;
    uint32_t* const pixels_;
    const size_t bytes_;
    wl_buffer* const buffer_;
    bool busy_ = false;
    RowRanges stale_;
};

}  // namespace plat::host::wayland
