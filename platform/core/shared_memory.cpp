// System V shared memory: what the X server's shared-memory images read.
#include "core/shared_memory.h"

#include <sys/shm.h>

namespace plat {

SharedBlock AttachSharedBlock(size_t bytes) {
    const int segment = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment < 0) return {};
    void* block = shmat(segment, nullptr, 0);
    // Linux lets others attach a segment marked for removal until the last
    // user detaches; marked now, it cannot outlive the program.
    shmctl(segment, IPC_RMID, nullptr);
    if (block == reinterpret_cast<void*>(-1)) return {};
    return SharedBlock{static_cast<uint8_t*>(block), segment};
}

void DetachSharedBlock(uint8_t* bits) { shmdt(bits); }

}  // namespace plat
