/*
 * Takes figures of a process from text files under /proc, where an unreadable file adds nothing or
 * gives 0, and picks the median of repeated runs.
 */
#include "real_window/process_figures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench_figures {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // An even count gives the upper of the two middle values: 1, 2, 3, 4 gives 3.
    return values.empty() ? 0 : values[values.size() / 2];
}

double CpuSeconds(pid_t pid) {
    std::error_code error;
    unsigned long long ns = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        unsigned long long onCpu = 0;
        // The first field is the thread's time on a CPU. A thread that ended since the listing
        // cannot be read and is skipped.
        if (stat >> onCpu) ns += onCpu;
    }
    return static_cast<double>(ns) / 1e9;
}

double PeakRssMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // The 6 skips the label; the value is in kB, so 2048 gives 2.0.
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
}

}  // namespace bench_figures
