// The keyboard focus, activation by ShowWindow, and where key messages go.
#include "message_log.h"

namespace {

using msglog::Expected;

class Focus : public msglog::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        frame = Make("frame", WS_POPUP);
        a = Make("a", WS_CHILD | WS_VISIBLE, frame, {0, 0, 20, 20});
        b = Make("b", WS_CHILD | WS_VISIBLE, frame, {20, 0, 40, 20});
        log.Take();
    }
    HWND frame = nullptr, a = nullptr, b = nullptr;
};

TEST_F(Focus, SetFocusReturnsThePreviousHolderAndTellsBoth) {
    HWND stale = Make("stale", WS_CHILD, frame);
    DestroyWindow(stale);
    log.Take();
    struct Step {
        HWND target;
        HWND answer;
        std::vector<Expected> messages;
    } steps[] = {
        // The focus brings the frame to the front first, and its activation focuses it.
        {a, frame, {{"frame", WM_SETFOCUS, "null"}, {"frame", WM_KILLFOCUS, "a"}, {"a", WM_SETFOCUS, "frame"}}},
        {b, a, {{"a", WM_KILLFOCUS, "b"}, {"b", WM_SETFOCUS, "a"}}},
        {b, b, {}},            // the holder again: nothing to tell
        {stale, nullptr, {}},  // a destroyed window: refused, b keeps it
        {nullptr, b, {{"b", WM_KILLFOCUS, "null"}}},
        {nullptr, nullptr, {}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(SetFocus(step.target), step.answer) << log.RoleOf(step.target);
        ExpectLog(step.messages);
    }
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Focus, ShowingActivatesAndFocusesUnlessTheFocusIsInside) {
    log.AlsoRecord(WM_ACTIVATE);
    log.Ignore(WM_ERASEBKGND);
    HWND popup = Make("popup", WS_POPUP);
    log.Take();
    EXPECT_FALSE(ShowWindow(popup, SW_SHOWDEFAULT));
    // ShowWindow(popup): activated, and the default handling gives it the focus
    ExpectLog({{"popup", WM_ACTIVATE, "active"}, {"popup", WM_SETFOCUS, "null"}});
    EXPECT_EQ(GetActiveWindow(), popup);

    SetFocus(a);  // as the program does before its frame is shown
    // SetFocus(a): the hidden frame becomes active on the way
    ExpectLog({
        {"popup", WM_ACTIVATE, "inactive"},
        {"frame", WM_ACTIVATE, "active"},
        {"popup", WM_KILLFOCUS, "frame"},
        {"frame", WM_SETFOCUS, "popup"},
        {"frame", WM_KILLFOCUS, "a"},
        {"a", WM_SETFOCUS, "frame"},
    });
    EXPECT_FALSE(ShowWindow(frame, SW_SHOWNORMAL));
    ExpectLog({});  // already active, the focus already inside
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_EQ(GetFocus(), a);

    HWND quiet = Make("quiet", WS_POPUP);
    log.Take();
    ShowWindow(quiet, SW_SHOWNOACTIVATE);
    ExpectLog({});
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_TRUE(IsWindowVisible(quiet));
}

TEST_F(Focus, AltF4InAChildClosesItsTopLevelWindow) {
    log.On("frame", WM_CLOSE, [](HWND, WPARAM, LPARAM) -> LRESULT { return 0; });
    const LPARAM altDown = LPARAM{1} << 29;
    SendMessageA(a, WM_SYSKEYDOWN, VK_F4, altDown | 1);
    DispatchPending();
    // WM_SYSKEYDOWN(F4) to a child, passed to DefWindowProcA: a close command to the frame
    ExpectLog({{"frame", WM_CLOSE}});
    EXPECT_TRUE(IsWindow(frame));
}

TEST_F(Focus, DefaultCloseDestroysTheWindow) {
    ShowWindow(frame, SW_SHOW);
    log.Take();
    SendMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
    // WM_SYSCOMMAND(SC_CLOSE) to the frame, all of it left to DefWindowProcA
    ExpectLog({
        {"frame", WM_CLOSE},
        {"frame", WM_KILLFOCUS, "null"},
        {"frame", WM_DESTROY},
        {"a", WM_DESTROY},
        {"b", WM_DESTROY},
        {"a", WM_NCDESTROY},
        {"b", WM_NCDESTROY},
        {"frame", WM_NCDESTROY},
    });
    EXPECT_FALSE(IsWindow(frame));
}

class FocusKeys : public Focus {
protected:
    const char* Input() const override {
        return "5 down Left\n"
               "10 down A\n"
               "11 up A\n"
               "50 up Left\n";
    }
};

TEST_F(FocusKeys, KeysGoToTheFocusWhenTaken) {
    SetFocus(a);
    Sleep(20);
    EXPECT_LT(GetAsyncKeyState(VK_LEFT), 0);
    EXPECT_GE(GetAsyncKeyState('A'), 0);
    SetFocus(b);  // the keys are routed when they are taken, not when they came
    log.Take();
    DispatchPending();
    ExpectLog({{"b", WM_KEYDOWN, "key=37"}, {"b", WM_KEYDOWN, "key=65"}, {"b", WM_KEYUP, "key=65"}});
    Sleep(40);
    EXPECT_GE(GetAsyncKeyState(VK_LEFT), 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(msg.hwnd, b);
    // Repeat count 1; previous state and transition bits set for a release.
    EXPECT_EQ(static_cast<DWORD>(msg.lParam) & 0xC000FFFFu, 0xC0000001u);
}

TEST_F(FocusKeys, KeysWithoutFocusGoNowhere) {
    SetFocus(nullptr);
    Sleep(20);
    EXPECT_EQ(DispatchPending(), 0);
    EXPECT_LT(GetAsyncKeyState(VK_LEFT), 0);
}

class FocusRepeat : public Focus {
protected:
    const char* Input() const override { return "0 down Right\n600 up Right\n"; }
};

TEST_F(FocusRepeat, HeldKeyRepeatsWithThePreviousStateBitSet) {
    SetFocus(a);
    Sleep(580);
    std::vector<LPARAM> downs;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_KEYDOWN) downs.push_back(msg.lParam);
    }
    ASSERT_GE(downs.size(), 2u);
    EXPECT_EQ(downs[0] & (LPARAM{1} << 30), 0);
    for (size_t i = 1; i < downs.size(); ++i) EXPECT_NE(downs[i] & (LPARAM{1} << 30), 0) << i;
}

}  // namespace
