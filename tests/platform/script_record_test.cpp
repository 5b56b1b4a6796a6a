// Recording: whatever host the input came from, the recording names every key
// pressed, repeated and released, every timer tick the program took and every
// close at its time, and replaying it headless gives the program the same key messages
// at the same times, and the same keys between the same ticks however busy
// either machine was.
#ifndef _WIN32

#include "host/backend.h"
#include "session/input_script.h"
#include "start/host_start.h"

#include <corvanel/platform_test.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using plat::host::EventKind;
using plat::host::HostEvent;
using plat::session::ScriptEvent;

const std::string kHeader = "# recorded session: replay with corvanel --replay <this file>\n";

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

LRESULT CALLBACK QuitWhenDestroyed(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A visible window of a class of its own, with the focus; its going ends the
// message loop. The instance unregisters the class afterwards.
struct FocusedWindow {
    HWND hwnd;
    HINSTANCE instance;
};

FocusedWindow OpenFocusedWindow(const char* className) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = QuitWhenDestroyed;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    EXPECT_NE(RegisterClassExA(&wc), 0);
    HWND hwnd =
        CreateWindowExA(0, className, "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr, wc.hInstance, nullptr);
    SetFocus(hwnd);
    return {hwnd, wc.hInstance};
}

// Runs a window with the focus until the host closes it; the key messages it
// took: which, the key, lParam (repeat count and previous state) and the time.
std::vector<std::string> KeyMessagesUntilClosed() {
    const FocusedWindow focused = OpenFocusedWindow("KeyWin");
    std::vector<std::string> keys;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
            keys.push_back(std::string(msg.message == WM_KEYDOWN ? "down " : "up ") + std::to_string(msg.wParam) +
                           " lParam=" + std::to_string(msg.lParam) + " at " + std::to_string(msg.time));
        }
        DispatchMessageA(&msg);
    }
    UnregisterClassA("KeyWin", focused.instance);
    return keys;
}

// What a recording gives the program when replayed headless.
std::vector<std::string> Replayed(const std::string& recording) {
    plat::testing::ResetPlatform(recording);
    return KeyMessagesUntilClosed();
}

TEST(Recording, HeadlessRunRecordsItsScriptAsKeysWentDownAndUp) {
    const std::string path = ::testing::TempDir() + "corvanel-headless-recording.txt";
    plat::testing::ResetPlatform("10 tap Return\n20 down Left\n30 down Space\n700 up Space\n800 up Left\n900 tap 7\n",
                                 path);
    const std::vector<std::string> played = KeyMessagesUntilClosed();
    // Taps as their two halves, the auto-repeats of the key pressed last, and
    // the close after the script.
    const std::string recording = ReadFile(path);
    EXPECT_EQ(recording, kHeader +
                             "10 down Return\n11 up Return\n20 down Left\n30 down Space\n530 repeat Space\n"
                             "563 repeat Space\n596 repeat Space\n629 repeat Space\n662 repeat Space\n"
                             "695 repeat Space\n700 up Space\n800 up Left\n900 down 7\n901 up 7\n901 close\n");
    EXPECT_EQ(Replayed(recording), played);
    // Space repeated while it was held.
    EXPECT_GT(std::count_if(played.begin(), played.end(),
                            [](const std::string& key) { return key.rfind("down 32 ", 0) == 0; }),
              1);
    std::remove(path.c_str());
}

TEST(Recording, ARecordingReplayedAndRecordedAgainIsTheSameFile) {
    const std::string first = ::testing::TempDir() + "corvanel-first-recording.txt";
    const std::string second = ::testing::TempDir() + "corvanel-second-recording.txt";
    plat::testing::ResetPlatform("10 tap Return\n20 down Left\n300 up Left\n", first);
    KeyMessagesUntilClosed();
    plat::testing::ResetPlatform(ReadFile(first), second);
    KeyMessagesUntilClosed();
    // The recorded close and the one after every script arrive together: one line.
    EXPECT_EQ(ReadFile(second), ReadFile(first));
    EXPECT_EQ(ReadFile(second), kHeader + "10 down Return\n11 up Return\n20 down Left\n300 up Left\n300 close\n");
    std::remove(first.c_str());
    std::remove(second.c_str());
}

// A host with events of its own, delivered at their times as a real-window
// host would: with its own auto-repeats and a lost keyboard.
class LiveHost final : public plat::host::Backend {
public:
    explicit LiveHost(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
    const char* Name() const override { return "live"; }
    bool OpenDisplay(std::string*) override { return true; }
    plat::host::DisplayMode HostDisplayMode() override { return {}; }
    uint64_t NowMs() override { return now_; }
    // The machine is busy for a while: the clock moves on, nothing is taken.
    void Stall(uint64_t ms) { now_ += ms; }
    bool WaitEvent(uint64_t deadlineMs, HostEvent* event) override {
        if (next_ < events_.size() && events_[next_].timeMs <= deadlineMs) {
            now_ = std::max(now_, events_[next_].timeMs);
            *event = events_[next_++].event;
            return true;
        }
        if (deadlineMs == plat::host::kNoDeadline) {
            ADD_FAILURE() << "the program waits for ever";
            *event = HostEvent{EventKind::Close, 0, false};
            return true;
        }
        now_ = std::max(now_, deadlineMs);
        return false;
    }
    void ShowTopLevel(const plat::host::TopLevelWindow&) override {}
    void HideTopLevel(uintptr_t) override {}
    void Present(uintptr_t, const plat::PixelView&, const RECT&, const plat::ScreenChanges&) override {}
    void ShowMessageBox(const char*, const char*) override {}

private:
    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
    uint64_t now_ = 0;
};

TEST(Recording, AnyHostsInputIsRecordedAndReplaysToTheSameKeyMessages) {
    const std::string path = ::testing::TempDir() + "corvanel-live-recording.txt";
    plat::testing::ResetPlatform();
    const auto at = [](uint64_t ms, EventKind kind, int key = 0, bool repeat = false) {
        return ScriptEvent{ms, HostEvent{kind, key, repeat}, {}};
    };
    plat::StartHost({.backend = std::make_unique<LiveHost>(std::vector<ScriptEvent>{
                         at(5, EventKind::KeyDown, 'A'),
                         at(505, EventKind::KeyDown, 'A', true),
                         at(538, EventKind::KeyDown, 'A', true),
                         at(540, EventKind::KeyUp, 'A'),
                         at(600, EventKind::KeyDown, VK_LEFT),
                         at(650, EventKind::FocusLost),
                         at(700, EventKind::Close),
                     }),
                     .recordPath = path});
    const std::vector<std::string> live = KeyMessagesUntilClosed();
    ASSERT_EQ(live.size(), 6u);
    // The host's repeats as it made them, and the keys the lost keyboard let go.
    const std::string recording = ReadFile(path);
    EXPECT_EQ(recording, kHeader +
                             "5 down A\n505 repeat A\n538 repeat A\n540 up A\n600 down Left\n650 up Left\n"
                             "700 close\n");
    EXPECT_EQ(Replayed(recording), live);
    std::remove(path.c_str());
}

// A game in small: one 32 ms timer whose every tick reads the held keys, as
// the game's world does. What it saw, in order: the key messages, and at each
// tick the keys held. After the ticks (counted from 1) that `stalls` names,
// the machine is busy for so many milliseconds.
std::vector<std::string> TicksUntilClosed(LiveHost& host, const std::map<int, uint64_t>& stalls) {
    const FocusedWindow focused = OpenFocusedWindow("TickWin");
    SetTimer(focused.hwnd, 0, 32, nullptr);
    std::vector<std::string> seen;
    int ticks = 0;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
            seen.push_back(std::string(msg.message == WM_KEYDOWN ? "down " : "up ") + std::to_string(msg.wParam));
        } else if (msg.message == WM_TIMER) {
            std::string held = "tick " + std::to_string(++ticks) + ":";
            for (int key : {VK_LEFT, VK_RIGHT, VK_UP}) {
                if (GetAsyncKeyState(key) < 0) held += " " + std::to_string(key);
            }
            seen.push_back(held);
            const auto stall = stalls.find(ticks);
            if (stall != stalls.end()) host.Stall(stall->second);
        }
        DispatchMessageA(&msg);
    }
    UnregisterClassA("TickWin", focused.instance);
    return seen;
}

TEST(Recording, KeysFallBetweenTheSameTicksInTheReplayHoweverBusyEitherMachineIs) {
    const auto at = [](uint64_t ms, EventKind kind, int key = 0) {
        return ScriptEvent{ms, HostEvent{kind, key, false}, {}};
    };
    const std::vector<ScriptEvent> played = {
        at(20, EventKind::KeyDown, VK_LEFT), at(90, EventKind::KeyDown, VK_UP),
        at(110, EventKind::KeyUp, VK_UP),    at(200, EventKind::KeyDown, VK_RIGHT),
        at(210, EventKind::KeyUp, VK_LEFT),  at(300, EventKind::KeyUp, VK_RIGHT),
        at(400, EventKind::Close),
    };
    const struct Case {
        const char* name;
        std::map<int, uint64_t> recordingStalls, replayStalls;
    } cases[] = {
        // Its timer's ticks merge: the keys of the stall come before one tick.
        {"the recording machine is busy", {{2, 70}, {5, 45}}, {}},
        // The ticks come late, each with its own keys.
        {"the replaying machine is busy", {}, {{1, 100}, {4, 60}}},
        {"both are, at other ticks", {{3, 80}}, {{2, 50}, {6, 120}}},
    };
    const std::string path = ::testing::TempDir() + "corvanel-ticks-recording.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::testing::ResetPlatform();
        auto liveHost = std::make_unique<LiveHost>(played);
        LiveHost& liveRun = *liveHost;
        plat::StartHost({.backend = std::move(liveHost), .recordPath = path});
        const std::vector<std::string> seen = TicksUntilClosed(liveRun, c.recordingStalls);

        plat::testing::ResetPlatform();
        plat::session::InputScript recorded;
        std::string error;
        ASSERT_TRUE(plat::session::ParseInputScript(ReadFile(path), path, &recorded, &error)) << error;
        auto replayHost = std::make_unique<LiveHost>(std::vector<ScriptEvent>{});
        LiveHost& replayRun = *replayHost;
        plat::StartHost({.backend = std::move(replayHost), .script = std::move(recorded)});
        EXPECT_EQ(TicksUntilClosed(replayRun, c.replayStalls), seen) << ReadFile(path);
    }
    std::remove(path.c_str());
}

}  // namespace

#endif  // _WIN32
