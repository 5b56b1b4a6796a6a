#include "core/out_of_memory.h"

#include <cstdio>

namespace plat {

namespace {

bool ranOut = false;

}  // namespace

void ReportOutOfMemory() {
    if (ranOut) return;
    ranOut = true;
    // A constant line: nothing to allocate when there is no memory.
    std::fputs("out of memory\n", stderr);
}

bool MemoryRanOut() { return ranOut; }

}  // namespace plat
