// The start-position generator: a fixed linear congruential sequence, never
// reseeded, so every run places its characters the same way.
#pragma once

#include <cstdint>

class RandomSource {
public:
    // A value from 0 to 32767.
    int32_t Next();

    // The one generator of the run, shared by every world.
    static RandomSource& Shared();

private:
    uint32_t state = 1;
};
