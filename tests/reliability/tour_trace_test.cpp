// What the trace of a tour through the screens shows of the program's order
// and of what it asks of the platform: the frame as the taskbar names it,
// every screen gone with all it loaded before the next one is made, blits that
// wait for the blitter, and the DirectDraw device the last to go.
#include "reliability/game_run.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using reliability::GameRun;

// Title, play, title, high scores, title, close.
const std::string kTour = "100 tap Return\n600 tap Escape\n700 tap Down\n800 tap Return\n900 tap Escape\n1000 close\n";

std::vector<std::string> TourTrace() {
    static const std::vector<std::string> trace = [] {
        GameRun run;
        const reliability::RunOutcome outcome = run.Run(kTour);
        EXPECT_EQ(outcome.exitStatus, 0) << outcome.errorOutput;
        return outcome.trace;
    }();
    return trace;
}

TEST(TourTrace, FrameIsTheCorvanelWindow) {
    int frames = 0;
    for (const std::string& line : TourTrace())
        frames += line.rfind(R"(CreateWindowExA("GameAppWin", "Corvanel", )", 0) == 0;
    EXPECT_EQ(frames, 1);
}

// What was alive when a screen's WM_CREATE arrived.
struct AliveAtCreation {
    int otherScreens = 0;
    int surfaces = 0;
};

TEST(TourTrace, EachScreenIsMadeOnlyOnceTheOldOneAndAllItLoadedAreGone) {
    static const std::regex nonClientCreate(R"(^msg hwnd=(0x[0-9a-f]+) WM_NCCREATE )");
    static const std::regex create(R"(^msg hwnd=(0x[0-9a-f]+) WM_CREATE )");
    static const std::regex destroyed(R"(^DestroyWindow\((0x[0-9a-f]+)\) = 1$)");
    std::string frame;
    std::vector<std::string> screens;
    int surfaces = 0;
    std::vector<AliveAtCreation> creations;
    for (const std::string& line : TourTrace()) {
        std::smatch match;
        if (std::regex_search(line, match, nonClientCreate)) {
            // The frame's creation comes first; every later window is a screen.
            if (frame.empty()) {
                frame = match[1];
            } else {
                screens.push_back(match[1]);
            }
        } else if (std::regex_search(line, match, create) && match[1] != frame) {
            creations.push_back({static_cast<int>(screens.size()) - 1, surfaces});
        } else if (std::regex_search(line, match, destroyed)) {
            std::erase(screens, match[1].str());
        } else if (line.rfind("IDirectDraw::CreateSurface(", 0) == 0 && line.ends_with(" = 0x00000000")) {
            ++surfaces;
        } else if (line == "ref IDirectDrawSurface::Release = 0") {
            --surfaces;
        }
    }
    ASSERT_EQ(creations.size(), 5u);
    for (size_t i = 0; i < creations.size(); ++i) {
        EXPECT_EQ(creations[i].otherScreens, 0) << "screen " << i + 1;
        // The display's primary surface and back buffer, nothing of an old screen.
        EXPECT_EQ(creations[i].surfaces, 2) << "screen " << i + 1;
    }
}

// A busy blitter delays a blit rather than failing it, which would drop a
// picture or part of one.
TEST(TourTrace, EveryBlitWaitsForTheBlitter) {
    // The flags are the last argument but the effects.
    static const std::regex blit(R"(^IDirectDrawSurface::Blt\(.*, (\d+), \w+\) = )");
    constexpr unsigned long kWait = 0x1000000;  // DDBLT_WAIT
    int blits = 0;
    for (const std::string& line : TourTrace()) {
        std::smatch match;
        if (!std::regex_search(line, match, blit)) continue;
        ++blits;
        EXPECT_NE(std::stoul(match[1]) & kWait, 0u) << line;
    }
    EXPECT_GT(blits, 40);  // title pictures, menu items, sprites and screen copies
}

TEST(TourTrace, DeviceGoesAfterEverythingItMade) {
    const std::vector<std::string> trace = TourTrace();
    size_t deviceGone = trace.size();
    for (size_t i = 0; i < trace.size() && deviceGone == trace.size(); ++i) {
        if (trace[i] == "ref IDirectDraw::Release = 0") deviceGone = i;
    }
    ASSERT_LT(deviceGone, trace.size()) << "the device was never released";
    for (size_t i = deviceGone + 1; i < trace.size(); ++i) {
        for (const char* made : {"IDirectDrawSurface", "IDirectDrawClipper", "IDirectDrawPalette"}) {
            EXPECT_EQ(trace[i].find(made), std::string::npos) << "after the device: " << trace[i];
        }
    }
}

}  // namespace
