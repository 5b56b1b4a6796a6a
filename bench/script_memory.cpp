// What a replayed script costs in memory: the game's peak resident set
// headless, for no script and for the largest scripts a run accepts (32 MiB)
// of a few shapes, and each one's cost beyond the game's own as a multiple
// of the file's size. Run from anywhere:
//     build/release/bench/script_memory
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr size_t kLargestScript = (size_t(32) << 20) - 8;

// Lines from `line(i)` until the next would pass the largest size.
template <typename Line>
std::string Script(Line line) {
    std::string text;
    text.reserve(kLargestScript);
    for (size_t i = 0;; ++i) {
        const std::string next = line(i);
        if (text.size() + next.size() > kLargestScript) return text;
        text += next;
    }
}

// The peak resident set of one headless replay of `path`, in KiB; -1 when it
// failed. Spawned, not forked: a forked child's peak would count this
// program's pages it shared before the exec.
long PeakKiB(const std::string& path) {
    if (::chdir(CORVANEL_RUN_DIR) != 0) return -1;
    ::setenv("CORVANEL_VIDEO", "headless", 1);
    std::string exe = CORVANEL_EXE, option = "--replay", file = path;
    char* argv[] = {exe.data(), option.data(), file.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

}  // namespace

int main() {
    const std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    struct Shape {
        const char* name;
        std::function<std::string()> text;
    };
    const std::vector<Shape> shapes = {
        {"one tap", [] { return std::string("0 tap A\n"); }},
        {"taps, all at 0 ms", [] { return Script([](size_t) { return std::string("0 tap A\n"); }); }},
        {"taps, one a millisecond", [] { return Script([](size_t i) { return std::to_string(2 * i) + " tap A\n"; }); }},
    };
    long base = 0;
    std::printf("%-26s %12s %14s %10s\n", "script", "file (MiB)", "peak RSS (MiB)", "x file");
    for (const Shape& shape : shapes) {
        const std::string path = folder + "/corvanel-script-memory.txt";
        size_t size = 0;
        {
            const std::string text = shape.text();
            size = text.size();
            std::ofstream(path) << text;
        }
        const long peak = PeakKiB(path);
        std::remove(path.c_str());
        if (peak < 0) {
            std::printf("%-26s the run failed\n", shape.name);
            return 1;
        }
        if (base == 0) base = peak;
        const double fileMiB = static_cast<double>(size) / (1 << 20);
        const double costMiB = static_cast<double>(peak - base) / 1024;
        std::printf("%-26s %12.1f %14.1f %10.1f\n", shape.name, fileMiB, peak / 1024.0,
                    size > 1000 ? costMiB / fileMiB : 0.0);
    }
    return 0;
}
