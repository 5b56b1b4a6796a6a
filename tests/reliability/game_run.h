// Runs the real program headless, as a player would meet it, in a folder of
// its own holding copies of the ten bitmaps (some of which a test may remove
// or spoil), and reads back what the run left: exit status, error output,
// the platform's trace and the pictures captured.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/game_bitmaps.h"
#include "support/headless_run.h"

namespace reliability {

// What the layer reported still live once WinMain was back (-1: no report).
struct LiveAfterExit {
    int windows = -1;
    int deviceContexts = -1;
    int gdiObjects = -1;
    int directDrawObjects = -1;
    int timers = -1;
    bool AllZero() const {
        return windows == 0 && deviceContexts == 0 && gdiObjects == 0 && directDrawObjects == 0 && timers == 0;
    }
};

struct RunOutcome {
    int exitStatus = -1;  // 0-255; -1 when the run did not end by itself in time
    std::string errorOutput;
    std::vector<std::string> trace;
    LiveAfterExit live;
};

class GameRun {
public:
    GameRun();  // a fresh folder with the run folder's ten bitmaps

    std::filesystem::path File(const std::string& name) const { return run_.File(name); }

    // Runs the program on `script` (the CORVANEL_INPUT format; captures may
    // name bare files, which land in this folder) with extra environment.
    RunOutcome Run(const std::string& script, const std::map<std::string, std::string>& environment = {});

private:
    test_support::HeadlessRun run_;
};

// The window classes of the windows that existed when the frame was first
// asked to close (or at the end, if it never was), sorted, read from the
// run's trace.
std::vector<std::string> WindowsAtFirstClose(const std::vector<std::string>& trace);

// How many calls of `function` the trace records.
int CallsTraced(const std::vector<std::string>& trace, const std::string& function);

}  // namespace reliability
