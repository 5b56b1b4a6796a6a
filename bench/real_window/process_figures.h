// What the real-window benches read of a running program: its processor time
// and its peak resident memory, from /proc; and the median of a few runs.
#pragma once

#include <sys/types.h>

#include <vector>

namespace bench_figures {

double Median(std::vector<double> values);
// Time every live thread of a process has spent on a CPU, in seconds. The
// scheduler counts it in nanoseconds; /proc/<pid>/stat's ticks are too coarse
// for a process that uses a small part of a core.
double CpuSeconds(pid_t pid);
// The process's peak resident set (VmHWM), in MiB; 0 when it is gone.
double PeakRssMiB(pid_t pid);

}  // namespace bench_figures
