// DestroyWindow: the order of the destruction messages, the focus on the way
// out, destruction from inside handlers, and what a destroyed handle does.
#include "message_log.h"

#include <functional>

namespace {

using msglog::Expected;

class WindowDestroy : public msglog::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        frame = Make("frame", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 640, 480});
        ASSERT_NE(frame, nullptr);
        // Windows implementations differ on when uncovered parts are erased.
        log.Ignore(WM_PAINT);
        log.Ignore(WM_ERASEBKGND);
    }
    HWND frame = nullptr;
};

TEST_F(WindowDestroy, FocusMovesToTheParentBeforeAnythingIsDestroyed) {
    HWND screen = Make("screen", WS_CHILD | WS_VISIBLE, frame, {0, 0, 640, 480});
    HWND button = Make("button", WS_CHILD | WS_VISIBLE, screen, {10, 10, 50, 30});
    Make("label", WS_CHILD | WS_VISIBLE, screen, {60, 10, 90, 30});
    Make("icon", WS_CHILD | WS_VISIBLE, button, {0, 0, 8, 8});
    SetFocus(screen);
    log.Take();
    EXPECT_TRUE(DestroyWindow(screen));
    // DestroyWindow(screen) with the focus on it: WM_DESTROY parents first,
    // WM_NCDESTROY children first
    ExpectLog({
        {"screen", WM_KILLFOCUS, "frame"},
        {"frame", WM_SETFOCUS, "screen"},
        {"screen", WM_DESTROY},
        {"button", WM_DESTROY},
        {"icon", WM_DESTROY},
        {"label", WM_DESTROY},
        {"icon", WM_NCDESTROY},
        {"button", WM_NCDESTROY},
        {"label", WM_NCDESTROY},
        {"screen", WM_NCDESTROY},
    });
    EXPECT_EQ(GetFocus(), frame);
}

TEST_F(WindowDestroy, TopLevelWindowTakesTheFocusWithIt) {
    HWND screen = Make("screen", WS_CHILD | WS_VISIBLE, frame);
    SetFocus(screen);
    log.Take();
    EXPECT_TRUE(DestroyWindow(frame));
    // DestroyWindow(frame) with the focus on its child screen
    ExpectLog({
        {"screen", WM_KILLFOCUS, "null"},
        {"frame", WM_DESTROY},
        {"screen", WM_DESTROY},
        {"screen", WM_NCDESTROY},
        {"frame", WM_NCDESTROY},
    });
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(IsWindow(screen));
}

// The frame of the program hands the focus on to its current screen; a
// screen replaces itself from inside its own key handler.
TEST_F(WindowDestroy, ScreenReplacedFromItsOwnKeyHandler) {
    ScreenChange change;
    PrepareScreenChange(frame, &change);
    // Whether the dying screen may take the focus back for a moment is the
    // implementation's affair; where the focus ends is not.
    log.Ignore(WM_SETFOCUS);
    log.Ignore(WM_KILLFOCUS);
    log.Take();
    SendMessageA(change.current, WM_KEYDOWN, VK_RETURN, 1);
    // WM_KEYDOWN to first, whose handler destroys it and makes second
    ExpectLog({
        {"first", WM_KEYDOWN, "key=13"},
        {"first", WM_DESTROY},
        {"first", WM_NCDESTROY},
        {"second", WM_NCCREATE},
        {"second", WM_CREATE},
    });
    EXPECT_EQ(GetFocus(), log.Find("second"));
    EXPECT_FALSE(IsWindow(log.Find("first")));
}

TEST_F(WindowDestroy, HandlersMayDestroyAndCreateOtherWindows) {
    HWND other = Make("other", WS_POPUP);
    Make("child", WS_CHILD | WS_VISIBLE, frame);
    log.On("frame", WM_DESTROY, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        DestroyWindow(other);
        return 0;
    });
    log.On("child", WM_DESTROY, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        Make("successor", WS_POPUP);
        return 0;
    });
    log.Take();
    EXPECT_TRUE(DestroyWindow(frame));
    // DestroyWindow(frame): its handler destroys other, its child's creates successor
    ExpectLog({
        {"frame", WM_KILLFOCUS, "null"},
        {"frame", WM_DESTROY},
        {"other", WM_DESTROY},
        {"other", WM_NCDESTROY},
        {"child", WM_DESTROY},
        {"successor", WM_NCCREATE},
        {"successor", WM_CREATE},
        {"child", WM_NCDESTROY},
        {"frame", WM_NCDESTROY},
    });
    EXPECT_TRUE(IsWindow(log.Find("successor")));
}

TEST_F(WindowDestroy, ChildMadeUnderADyingParentDiesWithIt) {
    log.On("frame", WM_DESTROY, [&](HWND hwnd, WPARAM, LPARAM) -> LRESULT {
        Make("late", WS_CHILD | WS_VISIBLE, hwnd);
        return 0;
    });
    SetFocus(nullptr);
    log.Take();
    DestroyWindow(frame);
    // DestroyWindow(frame), whose WM_DESTROY makes a child
    ExpectLog({
        {"frame", WM_DESTROY},
        {"late", WM_NCCREATE},
        {"late", WM_CREATE},
        {"late", WM_DESTROY},
        {"late", WM_NCDESTROY},
        {"frame", WM_NCDESTROY},
    });
    EXPECT_FALSE(IsWindow(log.Find("late")));
}

TEST_F(WindowDestroy, TimersAndPostedMessagesDieWithTheWindow) {
    ASSERT_NE(SetTimer(frame, 3, 10, nullptr), 0u);
    ASSERT_TRUE(PostMessageA(frame, WM_USER + 1, 0, 0));
    DestroyWindow(frame);
    EXPECT_FALSE(KillTimer(frame, 3));
    Sleep(30);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// Every call given a destroyed (or null) handle fails as the API documents,
// and touches nothing.
TEST_F(WindowDestroy, StaleHandlesFailHarmlessly) {
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, frame);
    HWND stale = Make("stale", WS_POPUP | WS_VISIBLE);
    DestroyWindow(stale);
    SetFocus(child);
    log.Take();
    struct Case {
        const char* call;
        bool alsoForNull;  // some calls give a null window a meaning of its own
        std::function<bool(HWND)> fails;
    } cases[] = {
        {"IsWindow", true, [](HWND h) { return !IsWindow(h); }},
        {"IsWindowVisible", true, [](HWND h) { return !IsWindowVisible(h); }},
        {"GetParent", true, [](HWND h) { return GetParent(h) == nullptr; }},
        {"DestroyWindow", true, [](HWND h) { return !DestroyWindow(h); }},
        {"ShowWindow", true, [](HWND h) { return !ShowWindow(h, SW_SHOW); }},
        {"SetFocus", false, [](HWND h) { return SetFocus(h) == nullptr; }},
        {"GetWindowLongPtrA", true, [](HWND h) { return GetWindowLongPtrA(h, GWLP_USERDATA) == 0; }},
        {"SetWindowLongPtrA", true, [](HWND h) { return SetWindowLongPtrA(h, GWLP_USERDATA, 5) == 0; }},
        {"GetClientRect", true,
         [](HWND h) {
             RECT r;
             return !GetClientRect(h, &r);
         }},
        {"GetWindowRect", true,
         [](HWND h) {
             RECT r;
             return !GetWindowRect(h, &r);
         }},
        {"ClientToScreen", true,
         [](HWND h) {
             POINT p{};
             return !ClientToScreen(h, &p);
         }},
        {"ScreenToClient", true,
         [](HWND h) {
             POINT p{};
             return !ScreenToClient(h, &p);
         }},
        {"InvalidateRect", false, [](HWND h) { return !InvalidateRect(h, nullptr, TRUE); }},
        {"ValidateRect", false, [](HWND h) { return !ValidateRect(h, nullptr); }},
        {"GetUpdateRect", true,
         [](HWND h) {
             RECT r;
             return !GetUpdateRect(h, &r, FALSE);
         }},
        {"BeginPaint", true,
         [](HWND h) {
             PAINTSTRUCT ps;
             return BeginPaint(h, &ps) == nullptr;
         }},
        {"GetDC", false, [](HWND h) { return GetDC(h) == nullptr; }},
        {"SetTimer", false, [](HWND h) { return SetTimer(h, 1, 10, nullptr) == 0; }},
        {"KillTimer", true, [](HWND h) { return !KillTimer(h, 1); }},
        {"PostMessageA", false, [](HWND h) { return !PostMessageA(h, WM_USER, 0, 0); }},
        {"SendMessageA", true, [](HWND h) { return SendMessageA(h, WM_USER, 0, 0) == 0; }},
        {"DefWindowProcA", true, [](HWND h) { return DefWindowProcA(h, WM_CLOSE, 0, 0) == 0; }},
        {"DispatchMessageA", true,
         [](HWND h) {
             MSG msg{h, WM_USER, 0, 0, 0, {}};
             return DispatchMessageA(&msg) == 0;
         }},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.fails(stale)) << c.call << " with a destroyed window";
        if (c.alsoForNull) {
            EXPECT_TRUE(c.fails(nullptr)) << c.call << " with a null window";
        }
    }
    UpdateWindow(stale);  // its answer differs between implementations; it only must do nothing
    ExpectLog({});
    EXPECT_EQ(GetFocus(), child);
    EXPECT_TRUE(IsWindowVisible(child));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
}

}  // namespace
