// A running frame window (g_app's), brought up as start-up does it, with the
// run folder's bitmaps, for tests of the frame and its screens.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "app/game_app.h"
#include "game_test_fixture.h"
#include "support/build_paths.h"

namespace game_test {

class FrameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_TRUE(GetApp()->InitInstance());
        Frame().ShowWindow(SW_SHOW);
        Pump();
    }
    void TearDown() override {
        Frame().Destroy();
        GameTest::TearDown();
    }

    static GameAppWin& Frame() { return GetApp()->GetMainWin(); }
    static HWND ScreenHandle() { return BaseWin::HandleOf(Frame().GetScreen()); }
    template <typename Screen>
    static Screen* CurrentScreen() {
        return dynamic_cast<Screen*>(Frame().GetScreen());
    }

    // Dispatches every message that is due now; the messages taken, in order.
    static std::vector<MSG> Pump() {
        std::vector<MSG> taken;
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(msg);
            if (msg.message == WM_QUIT) break;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        return taken;
    }
    static int CountTaken(const std::vector<MSG>& taken, HWND hwnd, UINT message) {
        int count = 0;
        for (const MSG& m : taken) count += m.hwnd == hwnd && m.message == message ? 1 : 0;
        return count;
    }
    // A key press as the loop delivers it to the focused screen.
    static std::vector<MSG> PressKey(int virtualKey) {
        ::PostMessageA(::GetFocus(), WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1);
        return Pump();
    }

private:
    ScopedWorkingDirectory cwd_{build_paths::kRunDir};
};

}  // namespace game_test
