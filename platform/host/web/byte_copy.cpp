// memcpy and memmove for the page: WebAssembly's memory.copy, one
// instruction the engine runs as its own memmove. The C library's copies
// 512 bytes or more by calling out to JavaScript (HEAPU8.copyWithin), once
// per call, and shorter ones in a loop of word loads and stores; the
// layer's row copies (blits, the back buffer to the screen) are all of
// these, hundreds a frame.
#include <cstddef>

extern "C" void* memcpy(void* destination, const void* source, size_t count) {
    // With bulk memory (the build's -mbulk-memory), the compiler turns the
    // builtin into memory.copy rather than into a call back to memcpy.
    __builtin_memcpy(destination, source, count);
    return destination;
}

// memory.copy is defined for overlapping ranges, as memmove must be.
extern "C" void* memmove(void* destination, const void* source, size_t count) {
    __builtin_memmove(destination, source, count);
    return destination;
}
