// A failed platform call still empties the record it was given, because the
// game's own code (the message loop, every OnPaint) goes on to use it.
#include <corvanel/platform_test.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

namespace {

class FailedCallRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::testing::ResetPlatform();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "FailedCallRecordWin";
        ASSERT_NE(RegisterClassExA(&wc), 0);
        window_ = CreateWindowExA(0, "FailedCallRecordWin", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(window_);
        EXPECT_EQ(plat::testing::CountLiveObjects().deviceContexts, 0);
    }
    HWND window_ = nullptr;
};

TEST_F(FailedCallRecordTest, FailedBeginPaintLeavesNoContextForEndPaint) {
    // What an earlier paint left on the stack: a context that is still lent out.
    HDC lent = GetDC(window_);
    ASSERT_NE(lent, nullptr);
    PAINTSTRUCT paint;
    std::memset(&paint, 0xA5, sizeof paint);
    paint.hdc = lent;
    plat::testing::FailNthCall("BeginPaint", 1);
    EXPECT_EQ(BeginPaint(window_, &paint), nullptr);
    EXPECT_EQ(paint.hdc, nullptr);
    EndPaint(window_, &paint);  // must not give back someone else's context
    EXPECT_EQ(plat::testing::CountLiveObjects().deviceContexts, 1);
    ReleaseDC(window_, lent);
}

TEST_F(FailedCallRecordTest, FailedGetMessageLeavesNothingToDispatch) {
    PostMessageA(window_, WM_USER, 1, 2);
    MSG msg;
    std::memset(&msg, 0xA5, sizeof msg);
    plat::testing::FailNthCall("GetMessageA", 1);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1);
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.message, 0u);
    // The posted message is still there for the next take.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
}

}  // namespace
