// memset for the page: WebAssembly's memory.fill, one instruction the engine
// runs as its own memset. The C library's is a loop of word stores, and it
// clears every screen-sized block the layer maps (the C library's mmap
// zeroes what it hands out).
#include <cstddef>

extern "C" void* memset(void* destination, int value, size_t count) {
    // With bulk memory (the build's -mbulk-memory), the compiler turns the
    // builtin into memory.fill rather than into a call back to memset.
    __builtin_memset(destination, value, count);
    return destination;
}
