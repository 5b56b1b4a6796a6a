// The headless host: its virtual clock, a script's replay (auto-repeat, the
// closes that end every run), start-up from the environment, and what the
// window system makes of the input (closes, captures in turn with keys,
// presents, timers on the virtual clock).
#ifndef _WIN32

#include "core/diagnostics.h"
#include "host/backend.h"
#include "host/headless/headless_backend.h"
#include "session/input_script.h"
#include "session/script_replay.h"
#include "start/host_start.h"
#include "message_log.h"
#include "user/host_input.h"

#include <corvanel/platform_test.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using plat::host::EventKind;
using plat::host::HostEvent;
using plat::host::kNoDeadline;
using plat::host::headless::HeadlessBackend;
using plat::session::ScriptEvent;
using plat::session::ScriptReplay;

// The key is due at 100, so Wait(40) runs out first: the clock goes to 40 and the call returns
// false. A second Wait(40) finds its deadline already reached and moves nothing. With no deadline
// the clock jumps straight to 100 and the key is taken.
TEST(HeadlessClock, WaitsJumpToTheNextScriptedEventOrTheDeadline) {
    plat::testing::ResetPlatform("100 down A\n");
    plat::user::HostInput& input = plat::user::HostInput::Get();
    EXPECT_EQ(GetTickCount(), 0u);
    EXPECT_FALSE(input.Wait(40));  // a timer deadline before the key
    EXPECT_EQ(GetTickCount(), 40u);
    EXPECT_FALSE(input.Wait(40));  // polling leaves the clock alone
    EXPECT_EQ(GetTickCount(), 40u);
    // The high bit of GetAsyncKeyState's signed result means "down", so a held key reads as
    // negative and a free one as zero or more.
    EXPECT_GE(GetAsyncKeyState('A'), 0);
    ASSERT_TRUE(input.Wait(kNoDeadline));
    EXPECT_EQ(GetTickCount(), 100u);
    EXPECT_LT(GetAsyncKeyState('A'), 0);
}

// A script that does not parse is recorded as a failure with the parser's reason, but the helper
// still goes on and builds a replay from whatever events it holds.
ScriptReplay Replay(const std::string& script) {
    plat::session::InputScript events;
    std::string error;
    EXPECT_TRUE(plat::session::ParseInputScript(script, "test", &events, &error)) << error;
    return ScriptReplay(std::move(events));
}

// The next event of the replay, on a clock that stands at its time.
ScriptEvent Next(ScriptReplay& replay) { return replay.TakeNext(replay.NextDue()); }

// The first repeat comes 500 ms after the press, the others 33 ms apart: 500, 533, 566, 599. The
// one after that would fall at 632, past the release at 600, so it must not appear.
TEST(ScriptReplay, HeldKeyRepeatsAfterHalfASecondThenEvery33Ms) {
    ScriptReplay replay = Replay("0 down Left\n600 up Left\n");
    std::vector<uint64_t> repeats;
    ScriptEvent event;
    while ((event = Next(replay)).event.kind != EventKind::KeyUp) {
        // The first press at 0 is also a KeyDown but carries no repeat flag, so it stays out of
        // the list.
        if (event.event.repeat) repeats.push_back(event.timeMs);
    }
    EXPECT_EQ(event.timeMs, 600u);
    EXPECT_EQ(repeats, (std::vector<uint64_t>{500, 533, 566, 599}));
}

// A tap is two events, down at 10 and up at 11. The close takes the time of the last event, 11,
// and not the 10 written on the line; the next one is due at 11 + 1000 = 1011.
TEST(ScriptReplay, CloseFollowsTheLastLineAndRepeatsUntilTheRunStops) {
    ScriptReplay replay = Replay("10 tap A\n");
    Next(replay);  // down
    Next(replay);  // up
    ScriptEvent event = Next(replay);
    EXPECT_EQ(event.event.kind, EventKind::Close);
    EXPECT_EQ(event.timeMs, 11u);
    EXPECT_EQ(replay.NextDue(), 1011u);  // the next close is a second later
    // Counting starts at 1 because one close was taken above; after the loop exactly
    // kClosesAfterScript of them have been used up.
    for (int i = 1; i < ScriptReplay::kClosesAfterScript; ++i) EXPECT_EQ(Next(replay).event.kind, EventKind::Close);
    // Asking for one more ends the process with code 3. EXPECT_EXIT runs the call in a child
    // process, so the test program itself survives, and it also matches the child's stderr against
    // the given text.
    EXPECT_EXIT(Next(replay), ::testing::ExitedWithCode(3), "still runs after");
}

// With no events there is no last time to follow, so the first close is due at 0.
TEST(ScriptReplay, WithoutScriptTheCloseComesAtOnce) {
    ScriptReplay replay = Replay("");
    EXPECT_EQ(replay.NextDue(), 0u);
    EXPECT_EQ(Next(replay).event.kind, EventKind::Close);
}

// The program's start reads the environment; each case sets what it needs.
class StartHost : public ::testing::Test {
protected:
    // Clears what the shell or an earlier case left behind, so that a test starts from the
    // defaults, then picks the headless backend.
    void SetUp() override {
        for (const char* name :
             {"CORVANEL_VIDEO", "CORVANEL_INPUT", "CORVANEL_SCREEN", "CORVANEL_FAIL", "CORVANEL_TRACE"}) {
            unsetenv(name);
        }
        setenv("CORVANEL_VIDEO", "headless", 1);
    }
    // SetUp removes whatever the test set but turns CORVANEL_VIDEO on again, so that one has to be
    // unset after it. The platform is reset last, when none of the five variables is set.
    void TearDown() override {
        SetUp();
        unsetenv("CORVANEL_VIDEO");
        plat::testing::ResetPlatform();
    }
    // Runs one start and returns what it wrote to stderr. googletest allows one stderr capture at
    // a time, so a test must not call this while its own capture is open.
    std::string StartAndTakeErrors(bool expected) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(plat::StartHost(), expected);
        return ::testing::internal::GetCapturedStderr();
    }
};

// Without CORVANEL_SCREEN the screen is 1920x1080. The second start in the same process reads the
// environment again, and its size replaces the first.
TEST_F(StartHost, HeadlessHostSetsTheScreen) {
    EXPECT_EQ(StartAndTakeErrors(true), "");
    EXPECT_STREQ(plat::host::Host().Name(), "headless");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    setenv("CORVANEL_SCREEN", "800x600x8", 1);
    EXPECT_EQ(StartAndTakeErrors(true), "");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
}

TEST_F(StartHost, WrongSettingsStopTheStartWithTheReason) {
    // The expected text is the whole of stderr, so a second message would fail the case too.
    // 4294967297 is 2^32 + 1 and would become a valid 1 if cut to 32 bits; it has to be refused
    // instead. An empty CORVANEL_TRACE counts as set, and is an error, unlike an unset one.
    struct Case {
        const char* variable;
        const char* value;
        const char* error;
    } cases[] = {

        {"CORVANEL_SCREEN", "640x480x7", "CORVANEL_SCREEN: depth 7 is not one of 4, 8, 15, 16, 24, 32\n"},
        {"CORVANEL_INPUT", "/nonexistent/script", "/nonexistent/script: cannot read (No such file or directory)\n"},
        {"CORVANEL_FAIL", "CreateWindowExA",
         "CORVANEL_FAIL: expected Function:N (N from 1 to 1000000000), got \"CreateWindowExA\"\n"},
        {"CORVANEL_FAIL", "CreateWindowExA:4294967297",
         "CORVANEL_FAIL: expected Function:N (N from 1 to 1000000000), got \"CreateWindowExA:4294967297\"\n"},
        {"CORVANEL_FAIL", "NoSuchFunction:1",
         "CORVANEL_FAIL: unknown function \"NoSuchFunction\" (nearest: LoadCursorA, LoadIconA, SetFocus)\n"},
        {"CORVANEL_TRACE", "", "CORVANEL_TRACE: expected a file to write, got nothing\n"},
        {"CORVANEL_TRACE", "/nonexistent/trace",
         "CORVANEL_TRACE: cannot write /nonexistent/trace (No such file or directory)\n"},
    };
    for (const Case& c : cases) {
        setenv(c.variable, c.value, 1);
        EXPECT_EQ(StartAndTakeErrors(false), c.error);
        // Without this the next case would start with two wrong settings and might report the
        // wrong one.
        unsetenv(c.variable);
    }
    setenv("CORVANEL_VIDEO", "teletype", 1);
    const std::string error = StartAndTakeErrors(false);
    // rfind from position 0 tests for a prefix. The list of known backends is left open, except
    // that headless must be in it.
    EXPECT_EQ(error.rfind("CORVANEL_VIDEO: unknown backend \"teletype\" (known: ", 0), 0u) << error;
    EXPECT_NE(error.find("headless"), std::string::npos) << error;
}

TEST_F(StartHost, ATraceThatCannotBeWrittenSaysSoOnceAndStops) {
    // /dev/full can be opened, but each write to it fails for lack of space. The start therefore
    // succeeds without a word, and the error shows only once a line is traced.
    setenv("CORVANEL_TRACE", "/dev/full", 1);
    EXPECT_EQ(StartAndTakeErrors(true), "");
    ::testing::internal::CaptureStderr();
    plat::TraceLine("first");
    plat::TraceLine("second");
    const std::string said = ::testing::internal::GetCapturedStderr();
    plat::SetTraceSink(nullptr);
    EXPECT_EQ(said, "CORVANEL_TRACE: cannot write /dev/full (No space left on device); the trace stops here\n");
}

// /dev/null is readable as an empty script, so a start that fell back on the environment would
// succeed. The failure shows that the request's path is the one used.
TEST_F(StartHost, AReplayAskedForThatCannotBeReadStopsTheStart) {
    setenv("CORVANEL_INPUT", "/dev/null", 1);  // the request's replay stands for it
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(plat::StartHost({.replayPath = "/nonexistent/replay"}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "/nonexistent/replay: cannot read (No such file or directory)\n");
}

// The window system driven by the headless host.
class HeadlessRun : public msglog::WindowTest {
protected:
    // Derived fixtures fill input_ in their constructors, which googletest runs before SetUp. The
    // pointer is good only while input_ stays unchanged.
    const char* Input() const override { return input_.c_str(); }
    std::string input_;
};

class HeadlessClose : public HeadlessRun {
protected:
    HeadlessClose() { input_ = "30 close\n"; }
};

// The window made last is the active one and gets the close at 30. Its handler posts the quit,
// GetMessageA returns 0 for it, and the exit code 4 is left in wParam. The other window still
// exists, so the close did not reach its default handling, which destroys a window.
TEST_F(HeadlessClose, CloseReachesTheActiveWindowAsClose) {
    HWND other = Make("other", WS_POPUP | WS_VISIBLE);
    HWND frame = Make("frame", WS_POPUP | WS_VISIBLE);
    log.On("frame", WM_CLOSE, [](HWND, WPARAM, LPARAM) -> LRESULT {
        PostQuitMessage(4);
        return 0;
    });
    ASSERT_EQ(GetActiveWindow(), frame);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    EXPECT_EQ(msg.wParam, 4u);
    EXPECT_EQ(GetTickCount(), 30u);
    EXPECT_TRUE(IsWindow(other));
}

class HeadlessTimers : public HeadlessRun {};

// The grid is 32, 64, 96, 128. The first tick is handled from 32 to 32 + 45 = 77, so the tick due
// at 64 arrives late, at 77. The next one returns to the grid at 96; counting from the late tick
// would give 109.
TEST_F(HeadlessTimers, TicksStayOnTheirGridWhenHandlingIsSlow) {
    HWND w = Make("w", WS_POPUP);
    std::vector<DWORD> ticks;
    log.On("w", WM_TIMER, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        ticks.push_back(GetTickCount());
        if (ticks.size() == 1) Sleep(45);  // late past the next tick
        return 0;
    });
    SetTimer(w, 1, 32, nullptr);
    MSG msg;
    while (ticks.size() < 4 && GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    EXPECT_EQ(ticks, (std::vector<DWORD>{32, 77, 96, 128}));
}

// The first timer would fire at 50. Setting the same id again at 30 starts the period over, so the
// tick comes at 30 + 50 = 80 and none comes before it.
TEST_F(HeadlessTimers, ReplacingATimerRestartsIt) {
    HWND w = Make("w", WS_POPUP);
    SetTimer(w, 1, 50, nullptr);
    Sleep(30);
    SetTimer(w, 1, 50, nullptr);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(GetTickCount(), 80u);
}

TEST_F(HeadlessTimers, ZeroPeriodCountsAsTenMilliseconds) {
    HWND w = Make("w", WS_POPUP);
    SetTimer(w, 1, 0, nullptr);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(GetTickCount(), 10u);
}

// A script with ticks gives the timers their messages itself, one a tick,
// whatever the clock says; a tick with no timer to take it is dropped.
class HeadlessScriptTicks : public HeadlessRun {
protected:
    // The tick at 10 comes before the key at 40 that sets the timer, so it is dropped. By its
    // period the timer would fire at 72, but the messages arrive at 100, 100 and 500. The two
    // ticks at 100 stay two messages and are not merged.
    HeadlessScriptTicks() { input_ = "10 tick\n40 down A\n100 tick\n100 tick\n500 tick\n"; }
};

TEST_F(HeadlessScriptTicks, TimersTickWhenTheScriptSaysAndOnlyThen) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE);
    // Key messages go to the window with the focus; without it the handler below would not run and
    // no timer would be set.
    SetFocus(w);
    std::vector<DWORD> ticks;
    log.On("w", WM_KEYDOWN, [&](HWND hwnd, WPARAM, LPARAM) -> LRESULT {
        SetTimer(hwnd, 1, 32, nullptr);
        return 0;
    });
    log.On("w", WM_TIMER, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        ticks.push_back(GetTickCount());
        return 0;
    });
    MSG msg;
    while (ticks.size() < 3 && GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    EXPECT_EQ(ticks, (std::vector<DWORD>{100, 100, 500}));
}

// Reads the PNG with libpng's simplified API into tightly packed rows. BGRA bytes read as a
// little-endian uint32_t give 0xAARRGGBB, so red is 0xFF0000 once the alpha is masked off. If the
// file cannot be opened as a PNG, the outputs stay untouched.
bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA;
    pixels->resize(image.width * image.height);
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, pixels->data(), 0, nullptr) != 0;
}

// A capture after a tick shows what the tick painted.
class HeadlessCaptureAfterTick : public HeadlessRun {
protected:
    HeadlessCaptureAfterTick() {
        path_ = ::testing::TempDir() + "corvanel-capture-after-tick.png";
        // The test's loop ends as soon as this file exists, so one left by an earlier run would
        // end it before anything was captured.
        std::remove(path_.c_str());
        input_ = "32 tick\n32 capture " + path_ + "\n50 tick\n";
    }
    std::string path_;
};

// The tick and the capture share the time 32. The tick only changes the colour and invalidates;
// the red reaches the window with a later WM_PAINT. A capture taken straight after the tick would
// still show the old blue.
TEST_F(HeadlessCaptureAfterTick, CaptureWaitsForThePaint) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE);
    COLORREF color = RGB(0, 0, 255);
    log.On("w", WM_TIMER, [&](HWND hwnd, WPARAM, LPARAM) -> LRESULT {
        color = RGB(255, 0, 0);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    });
    log.On("w", WM_PAINT, [&](HWND hwnd, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT paint;
        // BeginPaint also validates the window; without it WM_PAINT would keep coming back.
        HDC dc = BeginPaint(hwnd, &paint);
        HBRUSH brush = CreateSolidBrush(color);
        const RECT all{0, 0, 64, 48};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &paint);
        return 0;
    });
    // The script's ticks need a timer to go to, so this must be set before the loop starts.
    SetTimer(w, 1, 32, nullptr);
    MSG msg;
    while (!std::filesystem::exists(path_) && GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPng(path_, &pixels, &width, &height));
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
    std::remove(path_.c_str());
    KillTimer(w, 1);
}

class HeadlessCapture : public HeadlessRun {
protected:
    HeadlessCapture() {
        path_ = ::testing::TempDir() + "corvanel-capture.png";
        // The second path cannot be written. That has to be reported on stderr while the run goes
        // on to the timer.
        input_ = "10 capture " + path_ + "\n20 capture /nonexistent/dir/frame.png\n";
    }
    std::string path_;
};

// The red comes from the class's background brush alone. The window spans 100 to 164 and 50 to 98,
// so the picture must be 64x48: the window's own pixels, not the screen's.
TEST_F(HeadlessCapture, CaptureWritesTheFrameWindowsPixels) {
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    ASSERT_NE(RegisterLogClass("RedWin", brush), 0);
    HWND frame = Make("frame", WS_POPUP | WS_VISIBLE, nullptr, {100, 50, 164, 98}, "RedWin");
    // The first tick at 30 lies after both captures, at 10 and 20, so both have been tried when
    // the loop stops on WM_TIMER.
    SetTimer(frame, 1, 30, nullptr);
    ::testing::internal::CaptureStderr();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) && msg.message != WM_TIMER) DispatchMessageA(&msg);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors,
              "capture /nonexistent/dir/frame.png: cannot write /nonexistent/dir/frame.png"
              " (No such file or directory)\n");
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPng(path_, &pixels, &width, &height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels.back() & 0xFFFFFF, 0xFF0000u);
    std::remove(path_.c_str());

    // What was drawn went to the host before the first wait; an idle wait presents nothing.
    auto& host = dynamic_cast<HeadlessBackend&>(plat::host::Host());
    // The count is read before the wait for the second tick. Nothing is drawn in between, so it
    // must be the same afterwards.
    const int presents = host.Presents();
    EXPECT_GE(presents, 1);
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(host.Presents(), presents);
    KillTimer(frame, 1);
    DestroyWindow(frame);
    DeleteObject(brush);
}

class HeadlessCaptureInTurn : public HeadlessRun {
protected:
    HeadlessCaptureInTurn() {
        path_ = ::testing::TempDir() + "corvanel-capture-in-turn.png";
        // All three events are due at 10, so only their order in the script says what comes first.
        input_ = "10 down A\n10 capture " + path_ + "\n10 down B\n";
    }
    std::string path_;
};

TEST_F(HeadlessCaptureInTurn, KeysBeforeACaptureAndWhatTheyPostAreHandledFirst) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE);
    SetFocus(w);
    // Draws through GetDC at once, without waiting for WM_PAINT, so the pixels change inside the
    // handler that calls it.
    const auto fill = [](HWND hwnd, COLORREF color) {
        HDC dc = GetDC(hwnd);
        HBRUSH brush = CreateSolidBrush(color);
        const RECT all{0, 0, 64, 48};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(hwnd, dc);
    };
    // A asks for red by a posted message; B paints blue at once.
    log.On("w", WM_KEYDOWN, [&](HWND hwnd, WPARAM key, LPARAM) -> LRESULT {
        // The red is painted one message later than the key. A capture that waited only for A's
        // key message, and not for what it posted, would miss it.
        if (key == 'A') PostMessageA(hwnd, WM_USER, RGB(255, 0, 0), 0);
        if (key == 'B') fill(hwnd, RGB(0, 0, 255));
        return 0;
    });
    log.On("w", WM_USER, [&](HWND hwnd, WPARAM color, LPARAM) -> LRESULT {
        fill(hwnd, static_cast<COLORREF>(color));
        return 0;
    });
    MSG msg;
    // The loop stops when B is fetched, before it is dispatched, so the file must already be there
    // at that point.
    while (GetMessageA(&msg, nullptr, 0, 0) && !(msg.message == WM_KEYDOWN && msg.wParam == 'B')) {
        DispatchMessageA(&msg);
    }
    // B has been taken: the picture was taken before it, after A and its message.
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPng(path_, &pixels, &width, &height));
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
    std::remove(path_.c_str());
}

// A host that only ever says the program lost the keyboard.
class FocusLosingHost final : public plat::host::Backend {
public:
    const char* Name() const override { return "test"; }
    bool OpenDisplay(std::string*) override { return true; }
    plat::host::DisplayMode HostDisplayMode() override { return {}; }
    uint64_t NowMs() override { return 0; }
    // Reports the lost focus once and then nothing more. The deadline is ignored, and the clock
    // stays at 0.
    bool WaitEvent(uint64_t, HostEvent* event) override {
        if (sent_) return false;
        sent_ = true;
        *event = HostEvent{EventKind::FocusLost, 0, false};
        return true;
    }
    void ShowTopLevel(const plat::host::TopLevelWindow&) override {}
    void HideTopLevel(uintptr_t) override {}
    void Present(uintptr_t, const plat::PixelView&, const RECT&, const plat::ScreenChanges&) override {}
    void ShowMessageBox(const char*, const char*) override {}

private:
    bool sent_ = false;
};

class HeadlessFocusLost : public HeadlessRun {
protected:
    HeadlessFocusLost() { input_ = "0 down Left\n0 down Space\n"; }
};

// Both keys go down at 0 and the script has no release for them. The new host's only event must
// produce the key-up messages; they come as 32 and then 37, although Left was pressed first.
TEST_F(HeadlessFocusLost, LosingTheKeyboardReleasesEveryHeldKey) {
    HWND w = Make("w", WS_POPUP);
    SetFocus(w);
    DispatchPending();
    EXPECT_LT(GetAsyncKeyState(VK_SPACE), 0);
    // Takes the key-down entries out, so that the log checked below holds only the releases.
    log.Take();
    plat::StartHost({.backend = std::make_unique<FocusLosingHost>()});
    DispatchPending();
    ExpectLog({{"w", WM_KEYUP, "key=32"}, {"w", WM_KEYUP, "key=37"}});
    EXPECT_GE(GetAsyncKeyState(VK_SPACE), 0);
    EXPECT_GE(GetAsyncKeyState(VK_LEFT), 0);
}

}  // namespace

#endif  // _WIN32
