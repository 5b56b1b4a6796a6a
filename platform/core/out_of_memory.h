// What a run says when memory runs out: one line, however many allocations
// fail after the first. An entry point whose allocation fails returns its
// documented failure (DDERR_OUTOFMEMORY, a null handle) and says this line;
// the program's entry catches what no entry point could turn into a result.
// Either way the run ends with kOutOfMemoryStatus.
#pragma once

namespace plat {

constexpr int kOutOfMemoryStatus = 4;

// "out of memory" on stderr, the first time only.
void ReportOutOfMemory();
// True once memory ran out somewhere in the run.
bool MemoryRanOut();

}  // namespace plat
