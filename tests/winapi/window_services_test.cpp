// The small services beside the windows: rectangles, icons and cursors,
// screen metrics and the kernel calls the program makes.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(Rectangles, IntersectOffsetAndEmptiness) {
    struct Case {
        RECT a, b;
        BOOL overlap;
        RECT expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, TRUE, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}},  // touching edges share nothing
        {{0, 0, 10, 10}, {-5, 2, 3, 4}, TRUE, {0, 2, 3, 4}},
        {{0, 0, 0, 10}, {0, 0, 10, 10}, FALSE, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        RECT result{1, 1, 1, 1};
        EXPECT_EQ(IntersectRect(&result, &c.a, &c.b), c.overlap);
        EXPECT_EQ(result.left, c.expected.left);
        EXPECT_EQ(result.top, c.expected.top);
        EXPECT_EQ(result.right, c.expected.right);
        EXPECT_EQ(result.bottom, c.expected.bottom);
    }
    RECT r;
    ASSERT_TRUE(SetRect(&r, 1, 2, 3, 4));
    ASSERT_TRUE(OffsetRect(&r, 10, -2));
    EXPECT_EQ(r.left, 11);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 13);
    EXPECT_EQ(r.bottom, 2);
    EXPECT_FALSE(IsRectEmpty(&r));
    SetRectEmpty(&r);
    EXPECT_TRUE(IsRectEmpty(&r));
    SetRect(&r, 5, 5, 2, 9);  // inverted counts as empty
    EXPECT_TRUE(IsRectEmpty(&r));
}

TEST(Resources, StockIconAndCursorAreSharedHandles) {
    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    EXPECT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconA(nullptr, IDI_APPLICATION), icon);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    EXPECT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    // The test program has no icon resources of its own.
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101)), nullptr);
}

TEST(Kernel, StringLengthModuleAndClock) {
    EXPECT_EQ(lstrlenA("Corvanel"), 8);
    EXPECT_EQ(lstrlenA(""), 0);
    EXPECT_EQ(lstrlenA(nullptr), 0);
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandleA(nullptr));
    const DWORD before = GetTickCount();
    Sleep(50);
    EXPECT_GE(GetTickCount() - before, 30u);  // the clock may tick in steps of 16 ms
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
}

}  // namespace
