/*
 * Creates a memory file, maps it for drawing and hands the same pages to the compositor as a
 * wl_buffer. The busy flag joins the two sides: Attached sets it and the release event clears it
 * through the listener, so events must be dispatched before a buffer comes free.
 */
#include "host/wayland/shm_buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace plat::host::wayland {

std::unique_ptr<ShmBuffer> ShmBuffer::Create(wl_shm* shm, int width, int height, int pictureWidth, int pictureHeight) {
    if (width <= 0 || height <= 0) return nullptr;
    const size_t stride = static_cast<size_t>(width) * 4, bytes = stride * height;
    const int fd = memfd_create("corvanel-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return nullptr;
    void* memory = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
        // Its size fixed, so the compositor never meets a file cut short.
        fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
        memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    // A failed resize also lands here, since memory still holds MAP_FAILED.
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(bytes));
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's storage alive, and the mapping outlives the descriptor, so
    // neither handle is needed from here on.
    wl_shm_pool_destroy(pool);
    close(fd);
    // Black, the unused byte all ones (wayland_window.cpp says why).
    std::fill(static_cast<uint32_t*>(memory), static_cast<uint32_t*>(memory) + bytes / 4, 0xFF000000u);
    std::unique_ptr<ShmBuffer> made(new ShmBuffer(width, height, static_cast<uint32_t*>(memory), bytes, buffer,
                                                  RowRanges(pictureHeight, pictureWidth, true)));
    static const wl_buffer_listener kListener = {&ShmBuffer::Released};
    // The listener holds the object's heap address, which stays the same when the unique_ptr is
    // moved out.
    wl_buffer_add_listener(buffer, &kListener, made.get());
    return made;
}

ShmBuffer::ShmBuffer(int width, int height, uint32_t* pixels, size_t bytes, wl_buffer* buffer, RowRanges stale)
    : width_(width), height_(height), pixels_(pixels), bytes_(bytes), buffer_(buffer), stale_(std::move(stale)) {}

ShmBuffer::~ShmBuffer() {
    // Destroyed first, so no release event is delivered to an object that is gone.
    wl_buffer_destroy(buffer_);
    munmap(pixels_, bytes_);
}

void ShmBuffer::Released(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy_ = false; }

}  // namespace plat::host::wayland
