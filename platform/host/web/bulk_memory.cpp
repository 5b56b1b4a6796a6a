// memset, memcpy and memmove for the page: WebAssembly's bulk memory
// instructions, memory.fill and memory.copy, which the engine runs as its
// own memset and memmove. The C library's fill is a loop of word stores (and
// it clears every screen-sized block the layer maps: its mmap zeroes what it
// hands out); its copy calls out to JavaScript (HEAPU8.copyWithin) for 512
// bytes or more, once per call, and loops over shorter ones. The layer's
// row copies (blits, the back buffer to the screen) are hundreds a frame.
//
// With bulk memory (the build's -mbulk-memory), the compiler turns each
// builtin into its instruction rather than into a call back to the function
// being defined.
#include <cstddef>

extern "C" void* memset(void* destination, int value, size_t count) {
    __builtin_memset(destination, value, count);
    return destination;
}

extern "C" void* memcpy(void* destination, const void* source, size_t count) {
    __builtin_memcpy(destination, source, count);
    return destination;
}

// memory.copy is defined for overlapping ranges, as memmove must be.
extern "C" void* memmove(void* destination, const void* source, size_t count) {
    __builtin_memmove(destination, source, count);
    return destination;
}
