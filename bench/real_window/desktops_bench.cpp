// Figures of the real-window build on each kind of desktop, in one run: under
// X (Xvfb, no window manager) and under Wayland (sway's headless backend, the
// window floating), the game beside the smallest SDL2 program that presents
// a 640 x 480 streaming texture every 32 ms (sdl_texture_loop). Under
// Wayland the game runs twice: on its own Wayland backend, the session's
// choice, and through SDL's (CORVANEL_VIDEO=sdl). For each: start-up to the
// first picture on the screen, CPU on the title and while walking, the
// display server's CPU meanwhile, and peak memory; then the game on its own
// Wayland backend against its X path; last, the game walking on each desktop
// in turn, for CPU figures that the machine's load changes alike.
//
// Start-up runs from the program's start until one pixel of its first
// picture (one the bare desktop lacks) is on the screen, looked at again and
// again, alike on both desktops: a look costs the bench little and ends the
// moment the display server shows the picture. Under X the pixel is read
// with XGetImage, which Xvfb answers from its screen as soon as it has the
// picture. Under sway it is read through wlroots' screen-copy protocol on a
// connection the bench keeps open (screencopy_probe.h); a copy is made at the
// output's next frame, so while start-ups are timed the output runs at a
// thousand frames a second, and a picture a client commits is on it, and
// seen, within about a millisecond. Otherwise the output runs at sixty, as a
// player's. The window and its picture are first found with swaymsg and grim.
//
// Usage: desktops_bench [runs]   (start-ups measured per program and desktop, and
// rounds of walking in turn; default 5)
#include "real_window/process_figures.h"
#include "real_window/screencopy_probe.h"
#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/wayland_session.h"
#include "xvfb/x_session.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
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

constexpr int kWidth = 1920, kHeight = 1080;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// This process's child named `name` (the display server), or 0.
pid_t ChildNamed(const std::string& name) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, comm, state;
        pid_t parent = 0;
        if (stat >> pid >> comm >> state >> parent && parent == getpid() && comm == "(" + name + ")") {
            return static_cast<pid_t>(std::stoi(pid));
        }
    }
    return 0;
}

struct Program {
    const char* name;
    std::string exe;
    std::map<std::string, std::string> environment;
    bool onX = true;  // false: the same as another program there
};

// A desktop the programs are started on, typed at and looked at.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual const char* Name() const = 0;
    virtual bool Start(std::string* error) = 0;
    // Readies the desktop for the next program, before its start-up is timed.
    virtual bool Prepare(std::string* error) = 0;
    virtual bool Launch(const Program& program, ChildProcess* child, std::string* error) = 0;
    // Readies the desktop for timing start-ups, or for the rest once done.
    virtual bool TimingStartUps(bool timing) = 0;
    // Where the program's 640 x 480 window shows; false before it does.
    virtual bool WindowArea(xvfb::Place* area) = 0;
    virtual bool Capture(const xvfb::Place& area, RgbImage* image) = 0;
    // The one pixel at (x, y), as 0xRRGGBB, as cheaply as the desktop lets.
    virtual bool Look(int x, int y, uint32_t* rgb) = 0;
    virtual void Tap(const char* key) = 0;
    virtual void Hold(const char* key, int ms) = 0;
    virtual pid_t Server() const = 0;
};

class XDesktop : public Desktop {
public:
    const char* Name() const override { return "X (Xvfb)"; }
    bool Start(std::string* error) override {
        if (!x_.Start(kWidth, kHeight, error)) return false;
        server_ = ChildNamed("Xvfb");
        return true;
    }
    bool Prepare(std::string*) override {
        // With no window manager the keyboard follows the pointer.
        x_.MovePointer(320, 240);
        return true;
    }
    bool Launch(const Program& program, ChildProcess* child, std::string* error) override {
        std::map<std::string, std::string> environment = program.environment;
        environment["DISPLAY"] = x_.DisplayName();
        environment["WAYLAND_DISPLAY"] = "";
        return child->Start({program.exe}, CORVANEL_RUN_DIR, environment, error);
    }
    // A picture is on the screen once the server has it.
    bool TimingStartUps(bool) override { return true; }
    // With no window manager, the window is where it asked to be.
    bool WindowArea(xvfb::Place* area) override {
        *area = xvfb::Place{0, 0, 640, 480};
        return true;
    }
    bool Capture(const xvfb::Place& area, RgbImage* image) override {
        return x_.Capture(area.x, area.y, area.width, area.height, image);
    }
    bool Look(int x, int y, uint32_t* rgb) override {
        RgbImage seen;
        if (!x_.Capture(x, y, 1, 1, &seen)) return false;
        *rgb = seen.At(0, 0);
        return true;
    }
    void Tap(const char* key) override { x_.Tap(XStringToKeysym(key)); }
    void Hold(const char* key, int ms) override {
        x_.Press(XStringToKeysym(key));
        Sleep(ms);
        x_.Release(XStringToKeysym(key));
    }
    pid_t Server() const override { return server_; }

private:
    xvfb::XSession x_;
    pid_t server_ = 0;
};

class WaylandDesktop : public Desktop {
public:
    const char* Name() const override { return "Wayland (sway)"; }
    bool Start(std::string* error) override {
        if (!session_.Start(error)) return false;
        server_ = ChildNamed("sway");
        // Floating, each window keeps the size it asks for, as under X.
        const auto environment = session_.Environment();
        return session_.Command("output HEADLESS-1 mode " + std::to_string(kWidth) + "x" + std::to_string(kHeight)) &&
               session_.Command("for_window [title=\".*\"] floating enable") &&
               screencopy_.Connect(environment.at("XDG_RUNTIME_DIR") + "/" + environment.at("WAYLAND_DISPLAY"), error);
    }
    // The last wtype left the seat without an active keyboard, which SDL
    // cannot start on.
    bool Prepare(std::string* error) override { return session_.RenewKeyboard(error); }
    bool Launch(const Program& program, ChildProcess* child, std::string* error) override {
        std::map<std::string, std::string> environment = session_.Environment();
        for (const auto& [name, value] : program.environment) environment[name] = value;
        return child->Start(session_.AsUser({program.exe}), CORVANEL_RUN_DIR, environment, error);
    }
    // The output is drawn at its next frame after a client's commit: at a
    // thousand frames a second, within a millisecond of the compositor
    // having the picture, as under X. Otherwise at sixty, as a player's.
    bool TimingStartUps(bool timing) override {
        return session_.Command("output HEADLESS-1 mode " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                (timing ? "@1000Hz" : "@60Hz"));
    }
    bool WindowArea(xvfb::Place* area) override {
        // The app_id SDL gives a window is its program's name.
        for (const char* name : {"corvanel", "sdl_texture_loop"}) {
            if (session_.FindWindow(name, area)) return true;
        }
        return false;
    }
    bool Capture(const xvfb::Place& area, RgbImage* image) override { return session_.CaptureArea(area, image); }
    bool Look(int x, int y, uint32_t* rgb) override { return screencopy_.Look(x, y, rgb); }
    void Tap(const char* key) override { session_.TapKey(key); }
    void Hold(const char* key, int ms) override { session_.Type({"-P", key, "-s", std::to_string(ms), "-p", key}); }
    pid_t Server() const override { return server_; }

private:
    xvfb::WaylandSession session_;
    bench_figures::ScreencopyProbe screencopy_;
    pid_t server_ = 0;
};

struct Figures {
    double startupMs = 0;
    double lookMs = 0;  // one look at the probe pixel, which the start-up includes
    size_t startups = 0;
    double titleCpu = 0, walkingCpu = 0, serverTitleCpu = 0, serverWalkingCpu = 0, peakRss = 0;
    bool ok = false;
};

// Per cent of one core `pid` and the server use over `work`.
template <typename Work>
void CpuDuring(pid_t pid, pid_t server, const Work& work, double* cpu, double* serverCpu) {
    const double start = CpuSeconds(pid), serverStart = server ? CpuSeconds(server) : 0;
    const auto began = Clock::now();
    work();
    const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
    *cpu = (CpuSeconds(pid) - start) * 100.0 / elapsed;
    *serverCpu = server ? (CpuSeconds(server) - serverStart) * 100.0 / elapsed : 0;
}

// Holds the arrows for ten seconds: every character moves every tick while
// one is held; left and right in turn keep them on the field.
void Walk(Desktop& desktop) {
    for (int second = 0; second < 10; ++second) desktop.Hold(second % 2 ? "Left" : "Right", 1000);
}

class Measurer {
public:
    explicit Measurer(Desktop& desktop) : desktop_(desktop) {}

    Figures Measure(const Program& program, int runs) {
        Figures figures;
        if (!ChooseProbe(program)) return figures;
        std::vector<double> startups;
        desktop_.TimingStartUps(true);
        for (int i = 0; i < runs; ++i) {
            ChildProcess child;
            double ms = 0;
            if (Launch(program, &child, &ms)) startups.push_back(ms);
            child.Kill();
            Sleep(300);
        }
        desktop_.TimingStartUps(false);
        figures.startupMs = Median(startups);
        figures.lookMs = Median(looks_);
        figures.startups = startups.size();
        ChildProcess child;
        double ms = 0;
        if (!Launch(program, &child, &ms)) return figures;
        Sleep(1000);
        CpuDuring(
            child.Pid(), desktop_.Server(), [] { Sleep(10000); }, &figures.titleCpu, &figures.serverTitleCpu);
        desktop_.Tap("Return");
        Sleep(1000);
        CpuDuring(
            child.Pid(), desktop_.Server(), [this] { Walk(desktop_); }, &figures.walkingCpu, &figures.serverWalkingCpu);
        figures.peakRss = PeakRssMiB(child.Pid());
        figures.ok = child.Running();
        child.Kill();
        Sleep(300);
        return figures;
    }

private:
    // A pixel of the program's first picture that the desktop without it
    // does not show there.
    bool ChooseProbe(const Program& program) {
        ChildProcess child;
        std::string error;
        if (!desktop_.Prepare(&error) || !desktop_.Launch(program, &child, &error)) {
            std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
            return false;
        }
        Sleep(3000);
        xvfb::Place area;
        RgbImage shown, bare;
        const bool seen = desktop_.WindowArea(&area) && desktop_.Capture(area, &shown);
        child.Kill();
        Sleep(500);
        if (!seen || !desktop_.Capture(area, &bare)) {
            std::fprintf(stderr, "%s: no window on %s\n", program.name, desktop_.Name());
            return false;
        }
        for (int y = shown.height / 4; y < shown.height; y += 7) {
            for (int x = shown.width / 4; x < shown.width; x += 5) {
                if (shown.At(x, y) != bare.At(x, y) && shown.At(x, y) != 0) {
                    probe_ = xvfb::Place{area.x + x, area.y + y, 1, 1};
                    colour_ = shown.At(x, y);
                    return true;
                }
            }
        }
        std::fprintf(stderr, "%s: its picture is not told from the desktop on %s\n", program.name, desktop_.Name());
        return false;
    }

    // Starts the program and waits until its first picture is on the screen.
    bool Launch(const Program& program, ChildProcess* child, double* ms) {
        std::string error;
        if (!desktop_.Prepare(&error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        const auto start = Clock::now();
        if (!desktop_.Launch(program, child, &error)) return false;
        while (Clock::now() - start < std::chrono::seconds(30)) {
            const auto looked = Clock::now();
            uint32_t seen = 0;
            const bool captured = desktop_.Look(probe_.x, probe_.y, &seen);
            looks_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - looked).count());
            if (captured && seen == colour_) {
                *ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return false;
    }

    Desktop& desktop_;
    std::vector<double> looks_;
    xvfb::Place probe_;
    uint32_t colour_ = 0;
};

// The game walking on X and on Wayland in turn, ten seconds at a time, both
// games running throughout: a change of the machine's load falls on both
// alike, which the figures of the table, a minute or more apart, do not
// promise. The median of each, and of each round's Wayland against X.
void WalkInTurn(Desktop& x, Desktop& wayland, const Program& game, int rounds) {
    Desktop* desktops[] = {&x, &wayland};
    ChildProcess children[2];
    for (int i = 0; i < 2; ++i) {
        std::string error;
        if (!desktops[i]->Prepare(&error) || !desktops[i]->Launch(game, &children[i], &error)) {
            std::printf("walking in turn: %s\n", error.c_str());
            return;
        }
        Sleep(3000);
        desktops[i]->Tap("Return");
    }
    Sleep(1000);
    std::vector<double> cpu[2], ratios;
    for (int round = 0; round < rounds; ++round) {
        double figure[2] = {0, 0}, server = 0;
        for (int i = 0; i < 2; ++i) {
            CpuDuring(
                children[i].Pid(), 0, [&] { Walk(*desktops[i]); }, &figure[i], &server);
            cpu[i].push_back(figure[i]);
        }
        if (figure[0] > 0) ratios.push_back(figure[1] / figure[0]);
    }
    const bool ran = children[0].Running() && children[1].Running();
    for (ChildProcess& child : children) child.Kill();
    if (!ran || ratios.empty()) {
        std::printf("walking in turn: a game did not run through\n");
        return;
    }
    std::printf(
        "the game walking, X and Wayland in turn, %d rounds of 10 s: X %.2f%%, Wayland %.2f%%; "
        "Wayland against X %.2fx (rounds %.2fx to %.2fx)\n",
        rounds, Median(cpu[0]), Median(cpu[1]), Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()));
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it is measured
    // The programs measured inherit this: no player's settings change the
    // figures, and none are written where a player keeps them.
    const std::string config = (std::filesystem::temp_directory_path() / "corvanel-desktops-bench").string();
    std::filesystem::create_directories(config);
    std::filesystem::permissions(config, std::filesystem::perms::all);  // the Wayland session's user writes there
    const Program programs[] = {
        {"corvanel", CORVANEL_EXE, {{"CORVANEL_SCALE", "1"}, {"XDG_CONFIG_HOME", config}}},
        {"game sdl",
         CORVANEL_EXE,
         {{"CORVANEL_VIDEO", "sdl"}, {"CORVANEL_SCALE", "1"}, {"XDG_CONFIG_HOME", config}},
         false},
        {"sdl loop", SDL_TEXTURE_LOOP_EXE, {}},
    };
    std::map<std::string, Figures> game;  // the game's own path, by desktop
    std::unique_ptr<Desktop> desktops[] = {std::make_unique<XDesktop>(), std::make_unique<WaylandDesktop>()};
    std::printf(
        "1920 x 1080, the window 640 x 480 at scale 1; start-up: median of %d runs to the first picture\n"
        "(one pixel of it, looked at through XGetImage or sway's screen copies); CPU in %% of one core over 10 s\n\n",
        runs);
    std::printf("%-15s %-9s %10s %8s %8s %12s %14s %9s\n", "desktop", "program", "start-up", "title", "walking",
                "server title", "server walking", "peak RSS");
    bool started[2] = {false, false};
    for (auto& desktop : desktops) {
        std::string error;
        started[&desktop - desktops] = desktop->Start(&error);
        if (!started[&desktop - desktops]) {
            std::printf("%-15s cannot start: %s\n", desktop->Name(), error.c_str());
            continue;
        }
        const bool x = desktop.get() == desktops[0].get();
        for (const Program& program : programs) {
            if (x && !program.onX) continue;
            const Figures f = Measurer(*desktop).Measure(program, runs);
            if (!f.ok) {
                std::printf("%-15s %-9s did not run through\n", desktop->Name(), program.name);
                continue;
            }
            std::printf("%-15s %-9s %7.0f ms %7.2f%% %7.2f%% %11.2f%% %13.2f%% %5.1f MiB\n", desktop->Name(),
                        program.name, f.startupMs, f.titleCpu, f.walkingCpu, f.serverTitleCpu, f.serverWalkingCpu,
                        f.peakRss);
            if (program.exe == CORVANEL_EXE && program.onX) game[x ? "x" : "wayland"] = f;
        }
    }
    if (game.count("x") && game.count("wayland")) {
        const Figures &x = game["x"], &wayland = game["wayland"];
        std::printf("\nthe game on Wayland against X: walking CPU %.2fx, peak RSS %.2fx, start-up %.2fx\n",
                    wayland.walkingCpu / x.walkingCpu, wayland.peakRss / x.peakRss, wayland.startupMs / x.startupMs);
        // The picture is seen up to one look after it is there.
        std::printf("start-up less one look at the screen (X %.1f ms, Wayland %.1f ms): X %.0f ms, Wayland %.0f ms\n",
                    x.lookMs, wayland.lookMs, x.startupMs - x.lookMs, wayland.startupMs - wayland.lookMs);
    }
    if (started[0] && started[1]) WalkInTurn(*desktops[0], *desktops[1], programs[0], runs);
    return 0;
}
