// Soak: plays the whole program for a long time on the headless host, a
// random player pressing keys on every screen it can reach, and prints at
// intervals what the game holds of the platform and how much memory the
// process uses. Both must stay flat once the first minute is over.
//
// Run it from a folder holding the ten bitmaps (the build's run folder):
//   soak [--ticks N] [--seed S] [--every N] [--screen WxHxBPP]
// The seed is printed; --seed replays a run exactly. Judge memory in a build
// without AddressSanitizer: its quarantine keeps freed memory resident.
#include <corvanel/platform_test.h>
#include <windows.h>

#include "app/game_app.h"
#include "win/base_win.h"

#include <array>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kTickMs = 32;

struct SoakOptions {
    uint64_t ticks = 100000;
    uint64_t seed = 0;
    bool seedGiven = false;
    uint64_t reportEveryTicks = 5000;
    int screenWidth = 0, screenHeight = 0, screenBits = 0;  // 0: the headless default
};

bool ParseOptions(int argc, char** argv, SoakOptions* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (flag == "--ticks") {
            options->ticks = std::strtoull(value, nullptr, 10);
        } else if (flag == "--seed") {
            options->seed = std::strtoull(value, nullptr, 10);
            options->seedGiven = true;
        } else if (flag == "--every") {
            options->reportEveryTicks = std::strtoull(value, nullptr, 10);
        } else if (flag == "--screen") {
            if (std::sscanf(value, "%dx%dx%d", &options->screenWidth, &options->screenHeight, &options->screenBits) !=
                3) {
                return false;
            }
        } else {
            return false;
        }
    }
    return options->ticks > 0 && options->reportEveryTicks > 0;
}

// A player who presses keys at random but never chooses the exit item, so
// one run of the program lasts the whole soak. It follows the screens the
// keys lead to, which the game's rules fix exactly: the title menu wraps,
// Enter opens play or the high scores, Escape comes back.
class RandomPlayer {
public:
    explicit RandomPlayer(uint64_t seed) : random_(seed) {}

    std::string Script(uint64_t endMs) {
        std::ostringstream script;
        uint64_t now = 100;
        while (now < endMs) {
            switch (screen_) {
                case Screen::Title:
                    now = OnTitle(script, now);
                    break;
                case Screen::Play:
                    now = OnPlay(script, now);
                    break;
                case Screen::HighScore:
                    now = OnHighScore(script, now);
                    break;
            }
        }
        script << now + 1 << " close\n";
        return script.str();
    }

    // How often the script enters each screen, the first title included.
    std::string Visits() const {
        return "title " + std::to_string(visits_[0]) + ", play " + std::to_string(visits_[1]) + ", high score " +
               std::to_string(visits_[2]);
    }

private:
    enum class Screen { Title, Play, HighScore };

    uint64_t Between(uint64_t low, uint64_t high) {
        return std::uniform_int_distribution<uint64_t>(low, high)(random_);
    }
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
    const char* NoiseKey() {
        static const char* const kKeys[] = {"Space", "A", "Z", "7", "0"};
        return kKeys[Between(0, 4)];
    }

    uint64_t OnTitle(std::ostringstream& script, uint64_t now) {
        const uint64_t roll = Between(0, 99);
        const char* key;
        if (roll < 35) {
            key = "Return";
            if (selection_ == 2) {
                key = "Down";  // the exit item: step past it instead
                selection_ = 0;
            } else {
                Enter(selection_ == 0 ? Screen::Play : Screen::HighScore);
            }
        } else if (roll < 60) {
            key = roll % 2 ? "Down" : "Right";
            selection_ = (selection_ + 1) % 3;
        } else if (roll < 85) {
            key = roll % 2 ? "Up" : "Left";
            selection_ = (selection_ + 2) % 3;
        } else {
            key = NoiseKey();
        }
        script << now << " tap " << key << "\n";
        return now + Between(30, 400);
    }

    // One gesture: walking, jumping, both, or a key that does nothing; now and
    // then Escape. Every held key is let go before the next gesture, so no
    // auto-repeat reaches the title screen.
    uint64_t OnPlay(std::ostringstream& script, uint64_t now) {
        if (Chance(0.03)) {
            script << now << " tap Escape\n";
            Enter(Screen::Title);
            return now + Between(30, 300);
        }
        const char* walk = Chance(0.5) ? "Left" : "Right";
        switch (Between(0, 3)) {
            case 0: {
                const uint64_t release = now + Between(50, 3000);
                script << now << " down " << walk << "\n" << release << " up " << walk << "\n";
                return release + Between(10, 500);
            }
            case 1: {
                const uint64_t release = now + Between(20, 1500);
                script << now << " down Up\n" << release << " up Up\n";
                return release + Between(10, 500);
            }
            case 2: {
                const uint64_t jump = now + Between(10, 800);
                const uint64_t land = jump + Between(20, 600);
                const uint64_t release = land + Between(10, 800);
                script << now << " down " << walk << "\n"
                       << jump << " down Up\n"
                       << land << " up Up\n"
                       << release << " up " << walk << "\n";
                return release + Between(10, 500);
            }
            default:
                script << now << " tap " << NoiseKey() << "\n";
                return now + Between(30, 1000);
        }
    }

    uint64_t OnHighScore(std::ostringstream& script, uint64_t now) {
        if (Chance(0.3)) {
            script << now << " tap Escape\n";
            Enter(Screen::Title);
        } else {
            static const char* const kKeys[] = {"Return", "Up", "Down", "Left", "Right", "Space"};
            script << now << " tap " << kKeys[Between(0, 5)] << "\n";
        }
        return now + Between(30, 600);
    }

    void Enter(Screen screen) {
        screen_ = screen;
        ++visits_[static_cast<int>(screen)];
        if (screen == Screen::Title) selection_ = 0;
    }

    std::mt19937_64 random_;
    Screen screen_ = Screen::Title;
    int selection_ = 0;
    int visits_[3] = {1, 0, 0};
};

struct Memory {
    long rssKb = 0;
    long peakKb = 0;  // VmHWM: the most the process ever had resident
};

Memory ReadMemory() {
    Memory memory;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) memory.rssKb = std::strtol(line.c_str() + 6, nullptr, 10);
        if (line.rfind("VmHWM:", 0) == 0) memory.peakKb = std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return memory;
}

// The screen the frame shows, by class, as the key of the counts it holds.
std::string CurrentScreen() {
    const BaseWin* screen = GetApp()->GetMainWin().GetScreen();
    if (!screen) return "no screen";
    return std::string(screen->GetClassName()) + (BaseWin::HandleOf(screen) ? "" : " without window");
}

// Watches from a hidden window of its own, on a timer that the game's own
// message loop dispatches; its window and timer are left out of the counts.
// It samples every second of game time and prints every `everyTicks`.
class Monitor {
public:
    explicit Monitor(uint64_t everyTicks)
        : printEveryMs_(everyTicks * kTickMs), nextPrintMs_(printEveryMs_), start_(std::chrono::steady_clock::now()) {
        s_monitor = this;
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Monitor::WindowProc;
        wc.lpszClassName = "SoakMonitor";
        RegisterClassExA(&wc);
        window_ = CreateWindowExA(0, "SoakMonitor", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        SetTimer(window_, 1, static_cast<UINT>(kSampleMs), nullptr);
        std::printf("%10s %8s %8s %4s %4s %6s %7s %10s %10s  %s\n", "ticks", "wall s", "windows", "DCs", "GDI", "ddraw",
                    "timers", "RSS KiB", "peak KiB", "screen");
        Print(Sample());
    }
    ~Monitor() {
        KillTimer(window_, 1);
        DestroyWindow(window_);
        s_monitor = nullptr;
    }
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    struct Figures {
        uint64_t gameMs;
        std::string screen;
        std::array<int, 5> live;  // windows, DCs, GDI objects, DirectDraw objects, timers
        Memory memory;
    };

    Figures Sample() {
        plat::testing::LiveObjects live = plat::testing::CountLiveObjects();
        Figures figures{
            plat::testing::HeadlessNowMs(),
            CurrentScreen(),
            {live.windows - 1, live.deviceContexts, live.gdiObjects, live.directDrawObjects, live.timers - 1},
            ReadMemory()};
        Judge(figures);
        return figures;
    }

    void Print(const Figures& f) {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        std::printf("%10" PRIu64 " %8.1f %8d %4d %4d %6d %7d %10ld %10ld  %s\n", f.gameMs / kTickMs, wall, f.live[0],
                    f.live[1], f.live[2], f.live[3], f.live[4], f.memory.rssKb, f.memory.peakKb, f.screen.c_str());
        std::fflush(stdout);
    }

    // Flat: after the first minute of game time, every screen holds no more
    // than it did the first time it was seen after that minute, and once all
    // three screens have been seen the peak memory grows by no more than a little.
    bool Flat() const { return flat_; }
    std::string Verdict() const { return verdict_; }

    // What each screen held when first seen after the first minute.
    void PrintScreens() const {
        for (const auto& [screen, live] : baselines_) {
            std::printf("  %-16s windows %d, DCs %d, GDI %d, ddraw %d, timers %d\n", screen.c_str(), live[0], live[1],
                        live[2], live[3], live[4]);
        }
    }

private:
    static constexpr uint64_t kSampleMs = 1000;
    static constexpr uint64_t kFirstMinuteMs = 60000;
    static constexpr long kPeakSlackKb = 2048;
    static constexpr size_t kScreens = 3;  // title, play, high score

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_TIMER && s_monitor) {
            const Figures figures = s_monitor->Sample();
            if (figures.gameMs >= s_monitor->nextPrintMs_) {
                s_monitor->Print(figures);
                s_monitor->nextPrintMs_ += s_monitor->printEveryMs_;
            }
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }

    void Judge(const Figures& f) {
        if (f.gameMs < kFirstMinuteMs) return;
        const auto [baseline, first] = baselines_.emplace(f.screen, f.live);
        // Each screen's first visit may raise the peak; after that it may not.
        if (baselines_.size() < kScreens) {
            settledPeakKb_ = f.memory.peakKb;
            return;
        }
        for (size_t i = 0; i < f.live.size() && !first; ++i) {
            if (f.live[i] > baseline->second[i] && flat_) {
                flat_ = false;
                verdict_ = "the " + f.screen + " screen holds more at tick " + std::to_string(f.gameMs / kTickMs);
            }
        }
        if (f.memory.peakKb > settledPeakKb_ + kPeakSlackKb && flat_) {
            flat_ = false;
            verdict_ = "the peak memory grew to " + std::to_string(f.memory.peakKb) + " KiB";
        }
    }

    static Monitor* s_monitor;
    uint64_t printEveryMs_;
    uint64_t nextPrintMs_;
    std::chrono::steady_clock::time_point start_;
    HWND window_ = nullptr;
    std::map<std::string, std::array<int, 5>> baselines_;
    long settledPeakKb_ = 0;
    bool flat_ = true;
    std::string verdict_;
};

Monitor* Monitor::s_monitor = nullptr;

}  // namespace

int main(int argc, char** argv) {
    SoakOptions options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: %s [--ticks N] [--seed S] [--every N] [--screen WxHxBPP]\n", argv[0]);
        return 2;
    }
    if (std::ifstream("Title.bmp").fail()) {
        std::fprintf(stderr, "soak: run it from the folder with the game's bitmaps (the build's run folder)\n");
        return 2;
    }
    if (!options.seedGiven) options.seed = std::random_device()();
    const uint64_t endMs = options.ticks * kTickMs;
    std::printf("soak: %" PRIu64 " ticks (%" PRIu64 " s of game time), seed %" PRIu64 " (replay with --seed %" PRIu64
                ")\n",
                options.ticks, endMs / 1000, options.seed, options.seed);

    RandomPlayer player(options.seed);
    plat::testing::ResetPlatform(player.Script(endMs));
    std::printf("screens entered: %s\n", player.Visits().c_str());
    if (options.screenBits &&
        !plat::testing::SetScreenMode(options.screenWidth, options.screenHeight, options.screenBits)) {
        std::fprintf(stderr, "soak: the screen cannot be %dx%dx%d\n", options.screenWidth, options.screenHeight,
                     options.screenBits);
        return 2;
    }

    bool flat;
    int exitCode;
    {
        Monitor monitor(options.reportEveryTicks);
        char commandLine[] = "";
        exitCode = GetApp()->Run(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
        monitor.Print(monitor.Sample());
        std::printf("held by each screen when first seen after the first minute:\n");
        monitor.PrintScreens();
        flat = monitor.Flat();
        if (!flat) std::printf("not flat: %s\n", monitor.Verdict().c_str());
    }
    const plat::testing::LiveObjects left = plat::testing::CountLiveObjects();
    const uint64_t reached = plat::testing::HeadlessNowMs();
    std::printf("exit code %d after %" PRIu64
                " ticks; left after exit: windows %d, device contexts %d, "
                "GDI objects %d, DirectDraw objects %d, timers %d\n",
                exitCode, reached / kTickMs, left.windows, left.deviceContexts, left.gdiObjects, left.directDrawObjects,
                left.timers);
    const bool clean = left.windows == 0 && left.deviceContexts == 0 && left.gdiObjects == 0 &&
                       left.directDrawObjects == 0 && left.timers == 0;
    const bool whole = exitCode == 0 && reached >= endMs;
    std::printf("verdict: %s\n", flat && clean && whole ? "flat and clean"
                                 : !whole               ? "the run ended early"
                                 : !clean               ? "objects left after exit"
                                                        : "growing");
    return flat && clean && whole ? 0 : 1;
}
