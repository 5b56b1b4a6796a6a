// The GDI's part in the layer's test hooks: live counts, reset, handles that
// are never reused, injected failures and the trace.
#include "core/diagnostics.h"
#include "gdi_canvas.h"

#include <corvanel/platform_test.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs ordinary GDI calls and watches them through the hooks: the live counts, the reset, the
// planned failures and the trace sink. The layer's state is shared by the whole process, so each
// test starts and ends with a reset, and the counts can be compared with exact numbers. Dcs and
// Objects take a new count at each use.
class GdiHooksTest : public ::testing::Test {
protected:
    void SetUp() override { plat::testing::ResetPlatform(); }
    void TearDown() override {
        // The sink set by the trace test writes into a vector local to that test, which is gone by
        // now. It has to come off before the reset, or a line traced from here on would reach a
        // dead object.
        plat::SetTraceSink(nullptr);
        plat::testing::ResetPlatform();
    }
    static int Dcs() { return plat::testing::CountLiveObjects().deviceContexts; }
    static int Objects() { return plat::testing::CountLiveObjects().gdiObjects; }
};

TEST_F(GdiHooksTest, CountsContextsAndCreatedObjectsButNotStockOnes) {
    ASSERT_EQ(Dcs(), 0);
    ASSERT_EQ(Objects(), 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
    HPEN pen = CreatePen(PS_NULL, 0, 0);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 3, 3);
    GetStockObject(BLACK_BRUSH);
    EXPECT_EQ(Dcs(), 1);
    // The brush, the pen and the bitmap; the stock brush fetched above adds nothing.
    EXPECT_EQ(Objects(), 3);
    EXPECT_NE(CreateCompatibleBitmap(dc, 0, 0), nullptr);  // the stock 1 x 1
    EXPECT_EQ(Objects(), 3);
    DeleteObject(brush);
    DeleteObject(pen);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EXPECT_EQ(Dcs(), 0);
    EXPECT_EQ(Objects(), 0);
}

TEST_F(GdiHooksTest, ResetDropsEverythingAndOldHandlesGoStale) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
    // The brush is still selected when the reset comes, so the reset must drop objects in use as
    // well.
    SelectObject(dc, brush);
    HGDIOBJ stock = GetStockObject(GRAY_BRUSH);
    plat::testing::ResetPlatform();
    EXPECT_EQ(Dcs(), 0);
    EXPECT_EQ(Objects(), 0);
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(GetStockObject(GRAY_BRUSH), stock);
}

TEST_F(GdiHooksTest, HandlesAreNeverReused) {
    // Handles from earlier rounds, contexts and brushes together, so a value may not come back
    // even as the other kind. The reset ends each round, which means that it must not start the
    // handle values over.
    std::vector<void*> seen;
    for (int i = 0; i < 3; ++i) {
        HDC dc = CreateCompatibleDC(nullptr);
        HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
        for (void* old : seen) {
            EXPECT_NE(old, static_cast<void*>(dc));
            EXPECT_NE(old, static_cast<void*>(brush));
        }
        seen.push_back(dc);
        seen.push_back(brush);
        DeleteDC(dc);
        DeleteObject(brush);
        plat::testing::ResetPlatform();
    }
}

// One row of the table below: the name to plan a failure for and a call that uses it. The call may
// use other GDI functions too, as failures are planned by name.
struct Injected {
    const char* function;
    std::function<bool(HDC dc)> call;  // true when the call succeeded
};

TEST_F(GdiHooksTest, EachFailableCallFailsWhenAskedAndOnlyThen) {
    gdi_test::Canvas canvas(8, 8);
    HBITMAP bitmap = CreateCompatibleBitmap(canvas.Dc(), 2, 2);
    SIZE size{};
    BITMAP info{};
    const std::vector<Injected> calls = {
        {"CreateCompatibleDC",
         [](HDC) {
             HDC d = CreateCompatibleDC(nullptr);
             // A failed create stops at the null handle; a successful one is deleted at once, so
             // that the object count at the end of the test still comes out.
             return d && DeleteDC(d);
         }},
        {"CreateSolidBrush",
         [](HDC) {
             HBRUSH b = CreateSolidBrush(0);
             return b && DeleteObject(b);
         }},
        {"CreatePen",
         [](HDC) {
             HPEN p = CreatePen(PS_SOLID, 1, 0);
             return p && DeleteObject(p);
         }},
        {"CreateCompatibleBitmap",
         [](HDC dc) {
             HBITMAP b = CreateCompatibleBitmap(dc, 2, 2);
             return b && DeleteObject(b);
         }},
        {"GetStockObject", [](HDC) { return GetStockObject(WHITE_PEN) != nullptr; }},
        {"SelectObject", [](HDC dc) { return SelectObject(dc, GetStockObject(BLACK_PEN)) != nullptr; }},
        {"GetObjectA", [&](HDC) { return GetObjectA(bitmap, sizeof info, &info) != 0; }},
        {"Rectangle", [](HDC dc) { return Rectangle(dc, 0, 0, 2, 2) != FALSE; }},
        {"FillRect",
         [](HDC dc) {
             RECT r{0, 0, 1, 1};
             return FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))) != 0;
         }},
        {"TextOutA", [](HDC dc) { return TextOutA(dc, 0, 0, "a", 1) != FALSE; }},
        {"GetTextExtentPoint32A", [&](HDC dc) { return GetTextExtentPoint32A(dc, "a", 1, &size) != FALSE; }},
        {"BitBlt", [](HDC dc) { return BitBlt(dc, 0, 0, 1, 1, dc, 1, 1, SRCCOPY) != FALSE; }},
        {"SetPixel", [](HDC dc) { return SetPixel(dc, 0, 0, 0) != CLR_INVALID; }},
        {"GetPixel", [](HDC dc) { return GetPixel(dc, 0, 0) != CLR_INVALID; }},
    };
    for (const Injected& c : calls) {
        // The 1 counts from this request, not from the reset: CreateCompatibleBitmap was already
        // called above, yet its next call is the one to fail. The failure is then used up, and the
        // same call must succeed right after.
        plat::testing::FailNthCall(c.function, 1);
        EXPECT_FALSE(c.call(canvas.Dc())) << c.function;
        EXPECT_TRUE(c.call(canvas.Dc())) << c.function;
    }
    DeleteObject(bitmap);
    EXPECT_EQ(Objects(), 1);  // the canvas's bitmap
}

TEST_F(GdiHooksTest, AnInjectedLoadFailureReadsNoFile) {
    ::testing::internal::CaptureStderr();
    plat::testing::FailNthCall("LoadImageA", 1);
    // The path names no file, so a null result alone proves little; stderr must stay empty as
    // well.
    EXPECT_EQ(LoadImageA(nullptr, "/nonexistent", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Objects(), 0);
}

TEST_F(GdiHooksTest, TracesOneLinePerCall) {
    std::vector<std::string> lines;
    plat::SetTraceSink([&](const std::string& line) { lines.push_back(line); });
    HDC dc = CreateCompatibleDC(nullptr);
    Rectangle(dc, 1, 2, 3, 4);
    TextOutA(dc, 0, 0, "Hi", 2);
    DeleteDC(dc);
    ASSERT_EQ(lines.size(), 4u);
    // rfind with position 0 looks only at the start of the line; the handle's digits after 0x are
    // left open.
    EXPECT_EQ(lines[0].rfind("CreateCompatibleDC(NULL) = 0x", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find("Rectangle(0x"), std::string::npos);
    EXPECT_NE(lines[1].find(", 1, 2, 3, 4) = 1"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("\"Hi\""), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3].rfind("DeleteDC(", 0), 0u) << lines[3];
}

}  // namespace
