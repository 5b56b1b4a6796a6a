// Every platform call whose failure the game handles, failed in turn in the
// real program: the exit status, the one message box, which windows exist
// when the player closes the frame, and nothing of the layer left behind.
#include "reliability/game_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

using reliability::GameRun;

const std::string kStartAndClose = "300 close\n";
const std::string kEnterPlay = "100 tap Return\n700 close\n";
const std::string kHighScore = "100 tap Down\n200 tap Return\n400 close\n";
const std::string kPlayAndBack = "100 tap Return\n500 tap Escape\n800 close\n";

const std::vector<std::string> kNoWindow = {};
const std::vector<std::string> kFrameOnly = {"GameAppWin"};
const std::vector<std::string> kTitle = {"GameAppWin", "TitleWin"};
const std::vector<std::string> kPlay = {"GameAppWin", "GameWin"};

constexpr int kStartUpFailed = 255;  // Run's -1

struct FailureCase {
    std::string name;
    std::string failure;  // CORVANEL_FAIL
    std::string script;
    int exitStatus;
    std::vector<std::string> windowsAtClose;
    std::string screenMode = {};  // CORVANEL_SCREEN; the default desktop when empty
    bool deviceMessageBox = false;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name << " (" << c.failure << ")"; }

std::vector<FailureCase> StartUpCases() {
    std::vector<FailureCase> cases;
    for (int nth = 1; nth <= 6; ++nth) {
        cases.push_back({"RegisterClass" + std::to_string(nth), "RegisterClassExA:" + std::to_string(nth),
                         kStartAndClose, kStartUpFailed, kNoWindow});
    }
    cases.insert(
        cases.end(),
        {
            {"FrameWindow", "CreateWindowExA:1", kStartAndClose, kStartUpFailed, kNoWindow},
            {"Device", "DirectDrawCreate:1", kStartAndClose, kStartUpFailed, kNoWindow, {}, true},
            {"CooperativeLevel", "IDirectDraw::SetCooperativeLevel:1", kStartAndClose, kStartUpFailed, kNoWindow},
            {"DisplayMode", "IDirectDraw::GetDisplayMode:1", kStartAndClose, kStartUpFailed, kNoWindow},
            {"PaletteOnEightBitScreen", "IDirectDraw::CreatePalette:1", kStartAndClose, kStartUpFailed, kNoWindow,
             "640x480x8"},
            {"PaletteOnFourBitScreen", "IDirectDraw::CreatePalette:1", kStartAndClose, kStartUpFailed, kNoWindow,
             "640x480x4"},
            {"PrimarySurface", "IDirectDraw::CreateSurface:1", kStartAndClose, kStartUpFailed, kNoWindow},
            {"PrimaryMeasuredForBackBuffer", "IDirectDrawSurface::GetSurfaceDesc:3", kStartAndClose, kStartUpFailed,
             kNoWindow},
            {"BackBuffer", "IDirectDraw::CreateSurface:2", kStartAndClose, kStartUpFailed, kNoWindow},
            {"PaletteAttaching", "IDirectDrawSurface::SetPalette:1", kStartAndClose, kStartUpFailed, kNoWindow,
             "640x480x8"},
        });
    return cases;
}

// The clipper is best effort: the program runs as if nothing happened.
std::vector<FailureCase> ClipperCases() {
    return {
        {"ClipperCreation", "IDirectDraw::CreateClipper:1", kStartAndClose, 0, kTitle},
        {"ClipperBinding", "IDirectDrawClipper::SetHWnd:1", kStartAndClose, 0, kTitle},
        {"ClipperOnPrimary", "IDirectDrawSurface::SetClipper:1", kStartAndClose, 0, kTitle},
        {"ClipperOnBackBuffer", "IDirectDrawSurface::SetClipper:2", kStartAndClose, 0, kTitle},
    };
}

// A screen that cannot be made leaves the frame open without one.
std::vector<FailureCase> ScreenWindowCases() {
    return {
        {"FirstTitleWindow", "CreateWindowExA:2", kStartAndClose, 0, kFrameOnly},
        {"PlayWindow", "CreateWindowExA:3", kEnterPlay, 0, kFrameOnly},
        {"HighScoreWindow", "CreateWindowExA:3", kHighScore, 0, kFrameOnly},
        {"TitleWindowAfterPlay", "CreateWindowExA:4", kPlayAndBack, 0, kFrameOnly},
    };
}

// Each of the ten pictures, at each step of loading it: the file, its size,
// its surface, the surface's device context. The title pictures load at
// start-up, the sprites when play starts.
std::vector<FailureCase> BitmapCases() {
    struct Step {
        const char* name;
        const char* function;
        int firstCall;  // the call that loads Title.bmp
    };
    const Step steps[] = {
        {"Load", "LoadImageA", 1},
        {"Measure", "GetObjectA", 1},
        {"Surface", "IDirectDraw::CreateSurface", 3},
        {"SurfaceDc", "IDirectDrawSurface::GetDC", 1},
    };
    std::vector<FailureCase> cases;
    for (const Step& step : steps) {
        for (int file = 0; file < static_cast<int>(std::size(test_support::kGameBitmaps)); ++file) {
            std::string picture = test_support::kGameBitmaps[file];
            picture = picture.substr(0, picture.find('.'));
            const bool titlePicture = file < 2;
            cases.push_back({step.name + std::string("_") + picture,
                             step.function + std::string(":") + std::to_string(step.firstCall + file),
                             titlePicture ? kStartAndClose : kEnterPlay, 0, kFrameOnly});
        }
    }
    return cases;
}

// Failures the game does not look at: it goes on, and still gives back
// everything it took.
std::vector<FailureCase> IgnoredCases() {
    return {
        {"MemoryDcForTitlePicture", "CreateCompatibleDC:1", kStartAndClose, 0, kTitle},
        {"SelectingTitlePicture", "SelectObject:1", kStartAndClose, 0, kTitle},
        {"DeselectingTitlePicture", "SelectObject:2", kStartAndClose, 0, kTitle},
        {"CopyingTitlePicture", "BitBlt:1", kStartAndClose, 0, kTitle},
        {"GivingBackTitleSurfaceDc", "IDirectDrawSurface::ReleaseDC:1", kStartAndClose, 0, kTitle},
        {"ColourKeyOfTitlePicture", "IDirectDrawSurface::SetColorKey:1", kStartAndClose, 0, kTitle},
        {"PlayTimer", "SetTimer:1", kEnterPlay, 0, kPlay},
        {"BackBufferDcWhilePlaying", "IDirectDrawSurface::GetDC:11", kEnterPlay, 0, kPlay},
        {"GivingBackBackBufferDcWhilePlaying", "IDirectDrawSurface::ReleaseDC:11", kEnterPlay, 0, kPlay},
        {"CopyOfTitleToScreen", "IDirectDrawSurface::Blt:5", kStartAndClose, 0, kTitle},
        {"FramePaint", "BeginPaint:1", kStartAndClose, 0, kTitle},
        {"TakingAMessage", "GetMessageA:3", kEnterPlay, 0, kPlay},
    };
}

// A screen window that will not go is cut loose from its deleted object; it
// stays behind the new screen until the frame takes it along.
std::vector<FailureCase> ScreenDestructionCases() {
    return {
        {"LeavingTitle", "DestroyWindow:1", kEnterPlay, 0, {"GameAppWin", "GameWin", "TitleWin"}},
        {"LeavingPlay", "DestroyWindow:2", kPlayAndBack, 0, {"GameAppWin", "GameWin", "TitleWin"}},
        {"TitleAsTheFrameGoes", "DestroyWindow:2", kStartAndClose, 0, kTitle},
    };
}

std::vector<FailureCase> AllCases() {
    std::vector<FailureCase> all;
    for (auto part : {StartUpCases(), ClipperCases(), ScreenWindowCases(), BitmapCases(), IgnoredCases(),
                      ScreenDestructionCases()}) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::string ExpectedDeviceMessageBox() {
    // One line on stderr per line of the box, each led by the caption.
    return "DirectX Error!: DirectX Initialization Failed.\n"
           "DirectX Error!: Please reinstall DirectX3.0\n"
           "DirectX Error!: \n"
           "DirectX Error!: DirectDrawCreate() Failed\n";
}

class PlatformFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PlatformFailureTest, EndsAsDocumentedAndGivesEverythingBack) {
    const FailureCase& c = GetParam();
    GameRun run;
    std::map<std::string, std::string> environment{{"CORVANEL_FAIL", c.failure}};
    if (!c.screenMode.empty()) environment["CORVANEL_SCREEN"] = c.screenMode;
    const reliability::RunOutcome outcome = run.Run(c.script, environment);

    EXPECT_EQ(outcome.exitStatus, c.exitStatus) << outcome.errorOutput;
    // The injected failure really happened.
    EXPECT_TRUE(std::any_of(outcome.trace.begin(), outcome.trace.end(), [&](const std::string& line) {
        return line.rfind("fail ", 0) == 0;
    })) << "no call was failed";
    EXPECT_EQ(reliability::WindowsAtFirstClose(outcome.trace), c.windowsAtClose);
    EXPECT_EQ(reliability::CallsTraced(outcome.trace, "MessageBoxA"), c.deviceMessageBox ? 1 : 0);
    if (c.deviceMessageBox) {
        EXPECT_NE(outcome.errorOutput.find(ExpectedDeviceMessageBox()), std::string::npos) << outcome.errorOutput;
    }
    EXPECT_TRUE(outcome.live.AllZero()) << "live after exit: windows " << outcome.live.windows << ", device contexts "
                                        << outcome.live.deviceContexts << ", GDI objects " << outcome.live.gdiObjects
                                        << ", DirectDraw objects " << outcome.live.directDrawObjects << ", timers "
                                        << outcome.live.timers << "\n"
                                        << outcome.errorOutput;
}

INSTANTIATE_TEST_SUITE_P(Calls, PlatformFailureTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<FailureCase>& param) { return param.param.name; });

// The frame refusing to go at exit: the windows stay to the process's end,
// the program still ends normally.
TEST(PlatformFailureAtExit, FrameThatWillNotGoStillEndsTheRun) {
    GameRun run;
    const reliability::RunOutcome outcome = run.Run(kStartAndClose, {{"CORVANEL_FAIL", "DestroyWindow:1"}});
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.errorOutput;
    EXPECT_EQ(reliability::CallsTraced(outcome.trace, "MessageBoxA"), 0);
}

// The baseline the table is read against: no failure, every screen visited,
// nothing left.
TEST(PlatformFailureBaseline, TourWithoutFailureEndsCleanly) {
    GameRun run;
    const reliability::RunOutcome outcome =
        run.Run("100 tap Return\n600 tap Escape\n700 tap Down\n800 tap Return\n900 tap Escape\n1000 close\n");
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.errorOutput;
    EXPECT_EQ(reliability::WindowsAtFirstClose(outcome.trace), kTitle);
    EXPECT_EQ(reliability::CallsTraced(outcome.trace, "CreateWindowExA"), 6);
    EXPECT_TRUE(outcome.live.AllZero()) << outcome.errorOutput;
}

}  // namespace
