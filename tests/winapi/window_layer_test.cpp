// What our layer promises where Windows implementations differ among
// themselves: WM_DESTROY for an abandoned creation, the focus of a dying
// window, re-entered destruction, and when erasing and repainting happen on
// the one virtual screen. The tables where Wine departs from the documented
// behaviour run under Wine too, Wine's answer and ours in one table.
#include "message_log.h"

#include <algorithm>

namespace {

using msglog::Expected;
using msglog::Optional;
using test_platform::Holds;

class WindowLayer : public msglog::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        frame = Make("frame", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 640, 480});
        DispatchPending();
        log.Take();
    }
    HWND frame = nullptr;
};

TEST_F(WindowLayer, AbandonedCreationStillGetsDestroy) {
    log.On("doomed", WM_CREATE, [](HWND, WPARAM, LPARAM) -> LRESULT { return -1; });
    EXPECT_EQ(Make("doomed", WS_CHILD | WS_VISIBLE, frame), nullptr);
    // CreateWindowExA, abandoned by WM_CREATE: the frame's clean-up runs in WM_DESTROY
    // (ours; Wine sends WM_NCDESTROY alone).
    ExpectLog(
        {{"doomed", WM_NCCREATE}, {"doomed", WM_CREATE}, Optional({"doomed", WM_DESTROY}), {"doomed", WM_NCDESTROY}});
}

TEST_F(WindowLayer, FocusInADescendantMovesToTheDyingWindowsParent) {
    HWND screen = Make("screen", WS_CHILD | WS_VISIBLE, frame);
    HWND button = Make("button", WS_CHILD | WS_VISIBLE, screen, {10, 10, 50, 30});
    SetFocus(button);
    log.Ignore(WM_PAINT);
    log.Ignore(WM_ERASEBKGND);
    log.Take();
    DestroyWindow(screen);
    // DestroyWindow(screen) with the focus on its child button. (Wine sends
    // neither focus message, and no window has the focus afterwards.)
    const std::vector<std::string> logged = ExpectLog({
        Optional({"button", WM_KILLFOCUS, "frame"}),
        Optional({"frame", WM_SETFOCUS, "button"}),
        {"screen", WM_DESTROY},
        {"button", WM_DESTROY},
        {"button", WM_NCDESTROY},
        {"screen", WM_NCDESTROY},
    });
    // The focus is where the messages said it went.
    const bool frameTold = std::count(logged.begin(), logged.end(), "frame WM_SETFOCUS button") == 1;
    EXPECT_EQ(GetFocus(), frameTold ? frame : nullptr);
}

// The program's frame hands the focus on to its current screen, which, during
// a screen change, is the screen being destroyed: ours refuses that request.
// (Wine grants it, and the focus dies with the window: the row holds on ours.)
TEST_F(WindowLayer, DyingWindowCannotTakeTheFocusBack) {
    ScreenChange change;
    PrepareScreenChange(frame, &change);
    log.Ignore(WM_PAINT);
    log.Ignore(WM_ERASEBKGND);
    log.Take();
    SendMessageA(change.current, WM_KEYDOWN, VK_RETURN, 1);
    if (!test_platform::Checked(Holds::OnOurLayer)) return;
    // WM_KEYDOWN to first, whose handler destroys it and makes second
    ExpectLog({
        {"first", WM_KEYDOWN, "key=13"},
        {"first", WM_KILLFOCUS, "frame"},
        {"frame", WM_SETFOCUS, "first"},  // asks for first again: refused, nothing sent
        {"first", WM_DESTROY},
        {"first", WM_NCDESTROY},
        {"second", WM_NCCREATE},
        {"second", WM_CREATE},
        {"frame", WM_KILLFOCUS, "second"},
        {"second", WM_SETFOCUS, "frame"},
    });
    EXPECT_EQ(change.refocused, nullptr);
    EXPECT_EQ(GetFocus(), log.Find("second"));
}

// The second DestroyWindow, from inside the first, is made on ours alone:
// Wine starts the destruction again, WM_DESTROY over and over, and TRUE.
TEST_F(WindowLayer, SecondDestroyOfADyingWindowIsRefused) {
    const bool again = test_platform::Called(Holds::OnlyCalledOnOurLayer);
    HWND w = Make("w", WS_POPUP);
    BOOL destroyedAgain = FALSE;
    if (again) {
        log.On("w", WM_DESTROY, [&](HWND hwnd, WPARAM, LPARAM) -> LRESULT {
            destroyedAgain = DestroyWindow(hwnd);
            return 0;
        });
        log.On("w", WM_NCDESTROY, [&](HWND hwnd, WPARAM, LPARAM) -> LRESULT {
            EXPECT_FALSE(DestroyWindow(hwnd));
            return 0;
        });
    }
    log.Take();
    EXPECT_TRUE(DestroyWindow(w));
    ExpectLog({{"w", WM_DESTROY}, {"w", WM_NCDESTROY}});
    EXPECT_FALSE(destroyedAgain);
    EXPECT_FALSE(DestroyWindow(w));
}

TEST_F(WindowLayer, ChildMadeDuringASiblingsDestroyStillGetsDestroy) {
    Make("child", WS_CHILD | WS_VISIBLE, frame);
    log.On("child", WM_DESTROY, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        Make("late", WS_CHILD | WS_VISIBLE, frame);
        return 0;
    });
    SetFocus(nullptr);
    log.Take();
    DestroyWindow(frame);
    // Every child destroyed with its parent gets WM_DESTROY (ours; Wine sends
    // the late child WM_NCDESTROY alone).
    ExpectLog({
        {"frame", WM_DESTROY},
        {"child", WM_DESTROY},
        {"late", WM_NCCREATE},
        {"late", WM_CREATE},
        {"child", WM_NCDESTROY},
        Optional({"late", WM_DESTROY}),
        {"late", WM_NCDESTROY},
        {"frame", WM_NCDESTROY},
    });
}

// The logs hold on ours: Wine erases the frame inside ShowWindow.
TEST_F(WindowLayer, ErasingWaitsForBeginPaint) {
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, frame, {0, 0, 100, 100});
    DispatchPending();
    log.Take();
    ShowWindow(child, SW_HIDE);
    const bool ours = test_platform::Checked(Holds::OnOurLayer);
    if (ours) ExpectLog({});  // nothing erased yet
    DispatchPending();
    // The frame repaints what the child covered, erasing as it begins
    if (ours) ExpectLog({{"frame", WM_PAINT}, {"frame", WM_ERASEBKGND}});
}

// The update region holds on ours: under Wine the frame has none yet when
// DestroyWindow returns.
TEST_F(WindowLayer, DestroyingATopLevelWindowRepaintsWhatWasBeneath) {
    HWND above = Make("above", WS_POPUP | WS_VISIBLE, nullptr, {600, 400, 700, 500});
    DispatchPending();
    DestroyWindow(above);
    RECT update{};
    const BOOL due = GetUpdateRect(frame, &update, FALSE);
    if (!test_platform::Checked(Holds::OnOurLayer)) return;
    ASSERT_TRUE(due);
    EXPECT_EQ(update.left, 600);
    EXPECT_EQ(update.top, 400);
    EXPECT_EQ(update.right, 640);
    EXPECT_EQ(update.bottom, 480);
}

}  // namespace
