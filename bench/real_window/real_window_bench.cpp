// Figures of the real-window build under Xvfb, each beside the minimal SDL2
// reference program: start-up to the first title frame, CPU use idle and
// playing, peak memory; CPU use playing in full screen on a 3840 x 2160
// screen (the picture scaled by 4) on each presentation path; and, in this
// process on the same X server, the cost of presenting a frame on each path
// and the timer's accuracy.
//
// Usage: real_window_bench [runs] [fullscreen]   (default 10 start-up runs per
// program; "fullscreen": only the full-screen figures)
//        real_window_bench runs startup [other-corvanel...]
// measures start-up alone, the programs' runs taken in turn so that a change
// in the machine's load falls on all of them alike; each other-corvanel (the
// game of another build, run from the same folder) is measured beside them,
// and so is the reference with no compose sequences, as the game's SDL has.
#include "core/pixels.h"
#include "host/backend.h"
#include "start/host_start.h"
#include "host/sdl/sdl_backend.h"
#include "real_window/process_figures.h"
#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/x_session.h"

#include <X11/keysym.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using bench_figures::CpuSeconds;
using bench_figures::Median;
using bench_figures::PeakRssMiB;
using test_support::ChildProcess;
using test_support::RgbImage;

struct Program {
    const char* name;
    std::string exe;
    std::map<std::string, std::string> env;
};

// The settings a measured program saved, so the next starts as the first did.
void ForgetSettings() {
    std::error_code error;
    if (const char* folder = std::getenv("XDG_CONFIG_HOME")) std::filesystem::remove_all(folder, error);
}

class Bench {
public:
    bool Start() {
        std::string error;
        if (!x_.Start(1920, 1080, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        setenv("DISPLAY", x_.DisplayName().c_str(), 1);
        return true;
    }

    // Starts the program and waits until its title frame is on the screen.
    bool Launch(const Program& p, ChildProcess* child, double* ms) {
        ForgetSettings();
        std::map<std::string, std::string> env = p.env;
        env["DISPLAY"] = x_.DisplayName();
        RgbImage before;
        x_.Capture(probeX_, probeY_, 1, 1, &before);
        const auto start = Clock::now();
        std::string error;
        if (!child->Start({p.exe}, CORVANEL_RUN_DIR, env, &error)) return false;
        for (RgbImage seen; Clock::now() - start < std::chrono::seconds(20);) {
            if (x_.Capture(probeX_, probeY_, 1, 1, &seen) && seen.At(0, 0) == probeColor_) {
                *ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    // Picks a pixel of the title frame that the bare screen does not have.
    bool ChooseProbe(const Program& p) {
        ForgetSettings();
        RgbImage bare, title;
        x_.Capture(0, 0, 640, 480, &bare);
        ChildProcess child;
        std::string error;
        std::map<std::string, std::string> env = p.env;
        env["DISPLAY"] = x_.DisplayName();
        if (!child.Start({p.exe}, CORVANEL_RUN_DIR, env, &error)) return false;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        x_.Capture(0, 0, 640, 480, &title);
        child.Kill();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int y = 100; y < 480; y += 7) {
            for (int x = 100; x < 640; x += 5) {
                if (title.At(x, y) != bare.At(x, y) && title.At(x, y) != 0) {
                    probeX_ = x;
                    probeY_ = y;
                    probeColor_ = title.At(x, y);
                    return true;
                }
            }
        }
        return false;
    }

    void Measure(const Program& p, int runs) {
        std::vector<double> startups;
        for (int i = 0; i < runs; ++i) {
            ChildProcess child;
            double ms = 0;
            if (Launch(p, &child, &ms)) startups.push_back(ms);
            child.Kill();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ChildProcess child;
        double ms = 0;
        if (!Launch(p, &child, &ms)) {
            std::printf("%-14s did not start\n", p.name);
            return;
        }
        x_.MovePointer(320, 240);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double idleStart = CpuSeconds(child.Pid());
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double idle = (CpuSeconds(child.Pid()) - idleStart) * 10.0;  // percent of one core over 10 s
        x_.Tap(XK_Return);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double playStart = CpuSeconds(child.Pid());
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double playing = (CpuSeconds(child.Pid()) - playStart) * 10.0;
        // Walking: every character moves every tick, so every frame differs
        // from the last. Left and right in turn keep them on the field.
        const double walkStart = CpuSeconds(child.Pid());
        for (int second = 0; second < 10; ++second) {
            const auto key = second % 2 ? XK_Left : XK_Right;
            x_.Press(key);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            x_.Release(key);
        }
        const double walking = (CpuSeconds(child.Pid()) - walkStart) * 10.0;
        const double rss = PeakRssMiB(child.Pid());
        child.Kill();
        std::printf(
            "%-14s start-up median %7.1f ms (%zu runs)  CPU idle %5.2f %%  playing %5.2f %%  walking %5.2f %%  "
            "peak RSS %5.1f MiB\n",
            p.name, Median(startups), startups.size(), idle, playing, walking, rss);
    }

    // Start-up alone, for every program, their runs in turn.
    void MeasureStartUps(const std::vector<Program>& programs, int runs) {
        std::vector<std::vector<double>> startups(programs.size());
        for (int i = 0; i < runs; ++i) {
            for (size_t p = 0; p < programs.size(); ++p) {
                ChildProcess child;
                double ms = 0;
                if (Launch(programs[p], &child, &ms)) startups[p].push_back(ms);
                child.Kill();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        const double reference = Median(startups.back());
        for (size_t p = 0; p < programs.size(); ++p) {
            if (startups[p].empty()) {
                std::printf("%-40s did not start\n", programs[p].name);
                continue;
            }
            const auto [fastest, slowest] = std::minmax_element(startups[p].begin(), startups[p].end());
            std::printf("%-40s start-up median %6.1f ms  min %6.1f  max %6.1f  (%zu runs)  %.2fx the reference\n",
                        programs[p].name, Median(startups[p]), *fastest, *slowest, startups[p].size(),
                        reference > 0 ? Median(startups[p]) / reference : 0.0);
        }
    }

    xvfb::XSession x_;
    int probeX_ = 0, probeY_ = 0;
    uint32_t probeColor_ = 0;
};

// CPU use playing in full screen on a 3840 x 2160 screen, on the presentation
// path `present` (null: the default), in percent of one core.
void FullScreenPlaying(const char* present) {
    ForgetSettings();
    xvfb::XSession x;
    std::string error;
    if (!x.Start(3840, 2160, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return;
    }
    std::map<std::string, std::string> env{{"DISPLAY", x.DisplayName()}, {"CORVANEL_VIDEO", "sdl"}};
    if (present) env["CORVANEL_PRESENT"] = present;
    ChildProcess child;
    if (!child.Start({CORVANEL_EXE}, CORVANEL_RUN_DIR, env, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return;
    }
    // With no window manager the game's window covers the screen itself.
    const auto serve = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    // The black border left of the centred picture (scaled by 4: 2560 x 1920).
    const auto fullScreen = [&x] {
        RgbImage border;
        bool black = x.Capture(100, 1000, 8, 8, &border);
        for (int y = 0; black && y < 8; ++y) {
            for (int xx = 0; xx < 8; ++xx) black = black && border.At(xx, y) == 0;
        }
        return black;
    };
    serve(2000);
    x.MovePointer(100, 100);
    // A key typed before the window has the focus is lost: ask again, a few times.
    bool black = false;
    for (int attempt = 0; attempt < 3 && !black; ++attempt) {
        x.AltTap(XK_Return);
        serve(1500);
        black = fullScreen();
    }
    x.Tap(XK_Return);
    serve(1000);
    black = black && fullScreen();
    const double start = CpuSeconds(child.Pid());
    serve(10000);
    const double playing = (CpuSeconds(child.Pid()) - start) * 10.0;
    child.Kill();
    std::printf("full screen    %-14s playing %5.2f %% of a core (Xvfb 3840x2160, scale 4)%s\n",
                present ? present : "window surface", playing, black ? "" : "  [NOT in full screen]");
}

// Presents a 640 x 480 frame `frames` times on one path; the median per frame in ms.
double PresentCost(const char* path, int frames) {
    if (path)
        setenv("CORVANEL_PRESENT", path, 1);
    else
        unsetenv("CORVANEL_PRESENT");
    setenv("CORVANEL_SCALE", "1", 1);
    auto backend = plat::host::CreateSdlBackend();
    backend->HostDisplayMode();
    plat::host::TopLevelWindow top;
    top.id = 1;
    top.title = "present";
    top.rect = RECT{0, 0, 640, 480};
    backend->ShowTopLevel(top);
    // Shared as the virtual screen is, so an unscaled window takes the same path.
    plat::PixelStorage screen(plat::PixelFormat::Xrgb8888, 1920, 1080, plat::PixelStorage::Sharing::Segment);
    plat::PixelView view = screen.View(nullptr);
    // Every frame changes the whole window.
    plat::ScreenChanges changes;
    for (int y = 0; y < 480; ++y) changes.Add(y, 0, 640);
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        plat::FillPixels(view, RECT{0, 0, 640, 480}, static_cast<uint32_t>(i * 0x010203));
        const auto start = Clock::now();
        backend->Present(1, view, top.rect, changes);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    backend->HideTopLevel(1);
    return Median(times);
}

LRESULT CALLBACK QuietProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, msg, w, l); }

// Runs a 32 ms timer for `seconds` through the platform on the SDL backend.
void TimerAccuracy(int seconds) {
    plat::StartHost({.video = "sdl"});
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = QuietProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TimerBench";
    RegisterClassExA(&wc);
    HWND hwnd = CreateWindowExA(0, "TimerBench", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    SetTimer(hwnd, 1, 32, nullptr);
    std::vector<DWORD> ticks;
    const DWORD end = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    MSG msg;
    while (GetTickCount() < end && GetMessageA(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_TIMER) ticks.push_back(GetTickCount());
        DispatchMessageA(&msg);
    }
    DestroyWindow(hwnd);
    if (ticks.size() < 2) return;
    const double rate = (ticks.size() - 1) * 1000.0 / (ticks.back() - ticks.front());
    long worst = 0;
    for (size_t i = 0; i < ticks.size(); ++i) {
        worst = std::max(worst, static_cast<long>(ticks[i] - ticks[0]) - static_cast<long>(i * 32));
    }
    std::printf("timer          %.3f ticks/s over %d s (ideal 31.250, %+.2f %%), worst late tick %ld ms\n", rate,
                seconds, (rate / 31.25 - 1) * 100, worst);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // The programs measured inherit this: no player's settings change the figures, and none are written
    // where a player keeps them. Each start forgets what the last one saved (full screen, say).
    setenv("XDG_CONFIG_HOME", (std::filesystem::temp_directory_path() / "corvanel-bench-config").c_str(), 1);
    if (argc > 2 && std::string(argv[2]) == "fullscreen") {
        FullScreenPlaying(nullptr);
        FullScreenPlaying("renderer");
        return 0;
    }
    Bench bench;
    if (!bench.Start()) return 1;
    const Program game{"corvanel", CORVANEL_EXE, {{"CORVANEL_VIDEO", "sdl"}, {"CORVANEL_SCALE", "1"}}};
    const Program reference{"sdl-reference", SDL_REFERENCE_EXE, {}};
    if (!bench.ChooseProbe(game)) {
        std::fprintf(stderr, "could not find the title frame on the screen\n");
        return 1;
    }
    if (argc > 2 && std::string(argv[2]) == "startup") {
        std::vector<Program> programs{game};
        for (int i = 3; i < argc; ++i) programs.push_back({argv[i], argv[i], game.env});
        // The game's SDL opens its input method on no compose sequences; the
        // reference so too, for the cost of everything else alike.
        programs.push_back({"sdl-reference, no compose", SDL_REFERENCE_EXE, {{"XCOMPOSEFILE", "/dev/null"}}});
        programs.push_back(reference);
        std::printf("Xvfb 1920x1080x24; start-up to the first title frame, %d runs each, in turn\n", runs);
        bench.MeasureStartUps(programs, runs);
        return 0;
    }
    std::printf("Xvfb 1920x1080x24; medians of %d runs\n", runs);
    bench.Measure(game, runs);
    bench.Measure(reference, runs);
    FullScreenPlaying(nullptr);
    FullScreenPlaying("renderer");
    std::printf("present        window surface %.3f ms/frame, renderer %.3f ms/frame (640x480, median of 200)\n",
                PresentCost(nullptr, 200), PresentCost("renderer", 200));
    TimerAccuracy(10);
    return 0;
}
