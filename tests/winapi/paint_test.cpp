// Painting: update regions, BeginPaint's erase with the class brush,
// UpdateWindow, and what showing and hiding leave to repaint.
#include "message_log.h"

namespace {

using msglog::Expected;

constexpr COLORREF kBackground = RGB(0, 128, 255);

class Paint : public msglog::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        brush = CreateSolidBrush(kBackground);
        ASSERT_NE(RegisterLogClass("BrushWin", brush), 0);
    }
    void TearDown() override {
        WindowTest::TearDown();
        DeleteObject(brush);
    }
    // Takes and dispatches pending paint messages only.
    void PaintAll() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
    }
    HBRUSH brush = nullptr;
};

TEST_F(Paint, BeginPaintErasesWithTheClassBrush) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE, nullptr, {10, 10, 50, 40}, "BrushWin");
    PaintAll();
    log.Take();
    InvalidateRect(w, nullptr, TRUE);
    EXPECT_TRUE(UpdateWindow(w));
    // UpdateWindow: WM_PAINT at once, whose BeginPaint asks for the erase
    ExpectLog({{"w", WM_PAINT}, {"w", WM_ERASEBKGND}});
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 0, 0), kBackground);
    EXPECT_EQ(GetPixel(dc, 39, 29), kBackground);
    ReleaseDC(w, dc);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
    EXPECT_TRUE(UpdateWindow(w));
    ExpectLog({});  // nothing left to paint
}

TEST_F(Paint, EraseFlagReportsWhetherTheBackgroundWasErased) {
    struct Case {
        const char* className;
        bool handlerErases;  // the procedure's own WM_ERASEBKGND answers non-zero
        BOOL fErase;
    } cases[] = {
        {"BrushWin", false, FALSE},  // DefWindowProcA erased with the brush
        {kClass, false, TRUE},       // no brush: still to be erased
        {kClass, true, FALSE},
    };
    for (const Case& c : cases) {
        HWND w = Make("w", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 20, 20}, c.className);
        PaintAll();
        if (c.handlerErases) log.On("w", WM_ERASEBKGND, [](HWND, WPARAM, LPARAM) -> LRESULT { return 1; });
        InvalidateRect(w, nullptr, TRUE);
        PAINTSTRUCT ps{};
        ASSERT_NE(BeginPaint(w, &ps), nullptr);
        EXPECT_EQ(ps.fErase, c.fErase) << c.className << " " << c.handlerErases;
        EXPECT_EQ(ps.rcPaint.right, 20);
        EXPECT_EQ(ps.rcPaint.bottom, 20);
        EndPaint(w, &ps);
        // Painted: no erase asked for the second time.
        InvalidateRect(w, nullptr, FALSE);
        ASSERT_NE(BeginPaint(w, &ps), nullptr);
        EXPECT_FALSE(ps.fErase);
        EndPaint(w, &ps);
        DestroyWindow(w);
        log.ClearReactions();
    }
}

TEST_F(Paint, UpdateRegionIsTheBoundingBoxOfWhatWasInvalidated) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
    PaintAll();
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
    const RECT first{10, 10, 20, 20}, second{30, 40, 50, 45}, outside{90, 90, 200, 200};
    InvalidateRect(w, &first, FALSE);
    InvalidateRect(w, &second, FALSE);
    ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.top, 10);
    EXPECT_EQ(update.right, 50);
    EXPECT_EQ(update.bottom, 45);
    ValidateRect(w, nullptr);
    InvalidateRect(w, &outside, FALSE);  // clipped to the client area
    ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_EQ(update.right, 100);
    EXPECT_EQ(update.bottom, 100);
    ValidateRect(w, &update);
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
}

TEST_F(Paint, ParentsPaintBeforeChildrenInCreationOrder) {
    HWND frame = Make("frame", WS_POPUP, nullptr, {0, 0, 100, 100});
    Make("first", WS_CHILD | WS_VISIBLE, frame, {0, 0, 50, 50});
    Make("second", WS_CHILD | WS_VISIBLE, frame, {50, 0, 100, 50});
    log.Ignore(WM_ERASEBKGND);  // when erasing happens is the implementation's affair
    log.Take();
    PaintAll();
    ExpectLog({});  // hidden: nothing to paint yet
    ShowWindow(frame, SW_SHOWNOACTIVATE);
    PaintAll();
    // ShowWindow(frame): the frame and its shown children
    ExpectLog({{"frame", WM_PAINT}, {"first", WM_PAINT}, {"second", WM_PAINT}});
}

TEST_F(Paint, HidingAChildLeavesItsAreaToTheParent) {
    HWND frame = Make("frame", WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 100, 100});
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, frame, {10, 20, 40, 60});
    PaintAll();
    log.Ignore(WM_ERASEBKGND);
    log.Take();
    EXPECT_TRUE(ShowWindow(child, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(child));
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(frame, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.top, 20);
    EXPECT_EQ(update.right, 40);
    EXPECT_EQ(update.bottom, 60);
    PaintAll();
    // What the child covered: the frame repaints it
    ExpectLog({{"frame", WM_PAINT}});
    EXPECT_FALSE(ShowWindow(child, SW_HIDE));
}

TEST_F(Paint, WindowDestroyedWhilePaintingGivesItsContextBack) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE);
    log.On("w", WM_PAINT, [](HWND hwnd, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        DestroyWindow(hwnd);
        EndPaint(hwnd, &ps);
        return 0;
    });
    EXPECT_TRUE(UpdateWindow(w));
    EXPECT_FALSE(IsWindow(w));
    // The fixture's clean-up checks that no device context is left.
}

}  // namespace
