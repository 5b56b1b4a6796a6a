// Timers as the queue delivers them: identifiers, one pending message at
// most, KillTimer, and timers replaced by SetTimer.
#include "message_log.h"

namespace {

using msglog::Expected;

class QueueTimer : public msglog::WindowTest {
protected:
    // The base set-up comes first because Make and the log belong to it; emptying the log then
    // keeps w's creation messages out of the tests' expectations.
    void SetUp() override {
        WindowTest::SetUp();
        w = Make("w", WS_POPUP);
        log.Take();
    }
    HWND w = nullptr;
};

TEST_F(QueueTimer, LateTimerDeliversOneMessage) {
    ASSERT_EQ(SetTimer(w, 5, 10, nullptr), 5u);
    // Missed periods do not pile up: after 55 ms with a 10 ms period there is one WM_TIMER to
    // dispatch, not five.
    Sleep(55);  // five periods
    EXPECT_EQ(DispatchPending(), 1);
    // The one WM_TIMER of timer 5
    ExpectLog({{"w", WM_TIMER, "id=5"}});
    MSG msg;
    // The timer keeps running after a delivery, so this call waits for the next period. The lParam
    // is 0 because SetTimer was given no callback.
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_EQ(msg.lParam, 0);
}

TEST_F(QueueTimer, IdentifierZeroStillAnswersSuccess) {
    // An identifier of 0 cannot be echoed as the result, since 0 means failure; the message and
    // KillTimer still use 0.
    EXPECT_NE(SetTimer(w, 0, 10, nullptr), 0u);
    Sleep(15);
    DispatchPending();
    ExpectLog({{"w", WM_TIMER, "id=0"}});
    EXPECT_TRUE(KillTimer(w, 0));
}

TEST_F(QueueTimer, KilledTimerSendsNothing) {
    SetTimer(w, 1, 10, nullptr);
    SetTimer(w, 2, 10, nullptr);
    EXPECT_TRUE(KillTimer(w, 1));
    // Fails because timer 1 is already gone; 9 below was not set at all.
    EXPECT_FALSE(KillTimer(w, 1));
    EXPECT_FALSE(KillTimer(w, 9));
    Sleep(25);
    DispatchPending();
    ExpectLog({{"w", WM_TIMER, "id=2"}});
    EXPECT_TRUE(KillTimer(w, 2));
    Sleep(25);
    EXPECT_EQ(DispatchPending(), 0);
}

TEST_F(QueueTimer, EachTimerHasItsOwnPendingMessage) {
    HWND other = Make("other", WS_POPUP);
    log.Take();
    SetTimer(w, 1, 10, nullptr);
    // Both windows use identifier 1, so a timer is told apart by its window together with its
    // identifier.
    SetTimer(other, 1, 10, nullptr);
    Sleep(15);
    EXPECT_EQ(DispatchPending(), 2);
    ExpectLog({{"w", WM_TIMER, "id=1"}, {"other", WM_TIMER, "id=1"}});
}

TEST_F(QueueTimer, TimerOfAnotherWindowIsLeftToItsOwnFilter) {
    HWND other = Make("other", WS_POPUP);
    SetTimer(other, 4, 10, nullptr);
    Sleep(15);
    MSG msg;
    // The due timer belongs to the other window, so a peek filtered to w must neither report it
    // nor use it up.
    EXPECT_FALSE(PeekMessageA(&msg, w, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PeekMessageA(&msg, other, 0, 0, PM_REMOVE));
}

}  // namespace
