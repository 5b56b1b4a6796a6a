// The message queue: what GetMessageA and PeekMessageA take first, the quit
// request, filters, and TranslateMessage.
#include "message_log.h"

namespace {

using msglog::Expected;

// Supplies a scripted key press to tests that need one; the test sleeps past the 5 ms mark so that
// the key is waiting before it reads the queue.
class QueueOrder : public msglog::WindowTest {
protected:
    // A key goes down at 5 ms of the run.
    const char* Input() const override { return "5 down A\n"; }
};

TEST_F(QueueOrder, PostedThenInputThenPaintThenTimer) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE);
    SetFocus(w);
    // The 10 ms period fits inside the 20 ms sleep below, so the timer is due before the first
    // GetMessageA.
    ASSERT_NE(SetTimer(w, 7, 10, nullptr), 0u);
    Sleep(20);  // the key has come and the timer is due
    // Posted last yet expected first: the order checked here depends on the kind of message, not
    // on its age.
    PostMessageA(w, WM_USER + 1, 0, 0);
    log.Take();
    // Four messages leave five log lines, because WM_ERASEBKGND is sent while WM_PAINT is being
    // handled and does not come out of the queue itself.
    for (int i = 0; i < 4; ++i) {
        MSG msg;
        ASSERT_NE(GetMessageA(&msg, nullptr, 0, 0), 0);
        DispatchMessageA(&msg);
    }
    // Four GetMessageA with all four kinds waiting
    ExpectLog({
        {"w", WM_USER + 1, "w=0"},
        {"w", WM_KEYDOWN, "key=65"},
        {"w", WM_PAINT},
        {"w", WM_ERASEBKGND},
        {"w", WM_TIMER, "id=7"},
    });
}

class Queue : public msglog::WindowTest {};

TEST_F(Queue, TwoClosesInARowEndTheLoopOnce) {
    HWND frame = Make("frame", WS_POPUP);
    log.On("frame", WM_CLOSE, [](HWND, WPARAM, LPARAM) -> LRESULT {
        // The first close asks for the quit while the second close is still queued. The second
        // call repeats a request that is already pending, so a single WM_QUIT results.
        PostQuitMessage(0);
        return 0;
    });
    log.Take();
    PostMessageA(frame, WM_CLOSE, 0, 0);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    MSG msg;
    int loops = 0;
    // GetMessageA answers 0 for WM_QUIT, which ends the loop before the counter moves and leaves
    // the quit message in msg for the checks below.
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        DispatchMessageA(&msg);
        ++loops;
    }
    // Both posted closes come before the quit they asked for.
    ExpectLog({{"frame", WM_CLOSE}, {"frame", WM_CLOSE}});
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 0u);
    // The reaction answers WM_CLOSE itself without destroying the window, so the frame outlives
    // the loop.
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, QuitComesAfterPostedMessagesWithItsCode) {
    // The quit is requested before the post but is held back until the posted message has been
    // taken.
    PostQuitMessage(7);
    PostMessageA(nullptr, WM_USER + 5, 1, 2);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
    EXPECT_EQ(msg.hwnd, nullptr);
    // A message posted without a window has no procedure to run, so dispatching it answers 0.
    EXPECT_EQ(DispatchMessageA(&msg), 0);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(Queue, PeekWithoutRemovingAndFilters) {
    HWND a = Make("a", WS_POPUP);
    HWND b = Make("b", WS_POPUP);
    PostMessageA(a, WM_USER + 1, 0, 0);
    PostMessageA(b, WM_USER + 2, 0, 0);
    MSG msg;
    // Looking without removing keeps a's message queued; the last successful peek below still
    // finds it.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    // The window filter passes over the older message for a and takes the one for b.
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    // The message for b is gone and a's WM_USER + 1 lies just below the range, so nothing matches.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER + 2, WM_USER + 9, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, TranslateMessagePostsCharactersForCharacterKeysOnly) {
    HWND w = Make("w", WS_POPUP);
    struct Case {
        WPARAM key;
        WPARAM character;  // 0: no WM_CHAR
    } cases[] = {{'A', 'a'},        {'7', '7'},   {VK_SPACE, ' '}, {VK_RETURN, '\r'},
                 {VK_ESCAPE, 0x1B}, {VK_LEFT, 0}, {VK_F4, 0}};
    for (const Case& c : cases) {
        // With no Shift held, 'A' has to give the lower-case 'a'. The lParam of 1 is a repeat
        // count of one.
        const MSG key{w, WM_KEYDOWN, c.key, 1, 0, {}};
        EXPECT_TRUE(TranslateMessage(&key)) << c.key;  // every key message counts as translated
        MSG msg;
        const BOOL posted = PeekMessageA(&msg, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE);
        EXPECT_EQ(posted, c.character != 0) << c.key;
        if (posted) {
            EXPECT_EQ(msg.hwnd, w);
            EXPECT_EQ(msg.wParam, c.character);
        }
    }
    const MSG other{w, WM_USER, 0, 0, 0, {}};
    EXPECT_FALSE(TranslateMessage(&other));
}

TEST_F(Queue, SendMessageCallsTheProcedureAtOnce) {
    HWND w = Make("w", WS_POPUP);
    log.On("w", WM_USER + 3,
           [](HWND, WPARAM wParam, LPARAM lParam) -> LRESULT { return static_cast<LRESULT>(wParam) + lParam; });
    log.Take();
    // No message loop runs here: the reaction's sum, 40 + 2, comes straight back as the result of
    // the call.
    EXPECT_EQ(SendMessageA(w, WM_USER + 3, 40, 2), 42);
    ExpectLog({{"w", WM_USER + 3, "w=40"}});
}

}  // namespace
