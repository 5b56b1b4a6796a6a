// RandomSource: state = state * 214013 + 2531011 (mod 2^32), yielding bits 16-30.
// Written out rather than taken from the C library, whose rand differs by host.
#include "world/random_source.h"

int32_t RandomSource::Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFFu);
}

RandomSource& RandomSource::Shared() {
    static RandomSource shared;
    return shared;
}
