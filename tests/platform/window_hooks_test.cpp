// The layer's test hooks on the window system: failing a chosen call, the
// live counts, the program's icon table, message boxes, and the trace.
#ifndef _WIN32

#include "core/diagnostics.h"
#include "message_log.h"

#include <corvanel/platform_test.h>

#include <corvanel/resources.h>

#include <string>
#include <vector>

namespace {

using msglog::Expected;

class WindowHooks : public msglog::WindowTest {};

TEST_F(WindowHooks, FailedCallsAnswerAsTheApiDoes) {
    // Made before any failure is armed, so the cases below have a real window to work on.
    HWND w = Make("w", WS_POPUP | WS_VISIBLE);
    struct Case {
        const char* function;
        // True when the call gave the API's own failure answer, which differs by function: null,
        // zero, FALSE or -1.
        std::function<bool()> failed;
    } cases[] = {
        {"CreateWindowExA", [&] { return Make("x", WS_POPUP) == nullptr; }},
        {"RegisterClassExA", [&] { return RegisterLogClass("FailWin", nullptr) == 0; }},
        {"SetTimer", [&] { return SetTimer(w, 1, 10, nullptr) == 0; }},
        {"PostMessageA", [&] { return !PostMessageA(w, WM_USER, 0, 0); }},
        {"BeginPaint",
         [&] {
             PAINTSTRUCT ps;
             return BeginPaint(w, &ps) == nullptr;
         }},
        {"GetDC", [&] { return GetDC(w) == nullptr; }},
        {"DestroyWindow", [&] { return !DestroyWindow(w) && IsWindow(w); }},
        {"LoadIconA", [] { return LoadIconA(nullptr, IDI_APPLICATION) == nullptr; }},
        {"GetMessageA",
         [] {
             MSG msg;
             // -1 is the error answer; 0 would mean WM_QUIT.
             return GetMessageA(&msg, nullptr, 0, 0) == -1;
         }},
    };
    for (const Case& c : cases) {
        // Armed just before the call with a count of 1, so the case's own call is the one that
        // fails.
        plat::testing::FailNthCall(c.function, 1);
        EXPECT_TRUE(c.failed()) << c.function;
    }
    // A failed creation sent nothing and left nothing behind.
    EXPECT_EQ(log.Find("x"), nullptr);
    // Only w is left: the refused DestroyWindow kept it alive, and the refused creation added
    // none.
    EXPECT_EQ(plat::testing::CountLiveObjects().windows, 1);
}

TEST_F(WindowHooks, LiveCountsFollowWindowsClassesAndTimers) {
    HWND frame = Make("frame", WS_POPUP);
    Make("child", WS_CHILD | WS_VISIBLE, frame);
    SetTimer(frame, 1, 10, nullptr);
    SetTimer(frame, 1, 20, nullptr);  // the same timer again
    // With no window the timer gets an id of its own, so it counts beside the frame's one: two in
    // all, though SetTimer ran three times.
    SetTimer(nullptr, 0, 10, nullptr);
    plat::testing::LiveObjects live = plat::testing::CountLiveObjects();
    EXPECT_EQ(live.windows, 2);
    EXPECT_EQ(live.windowClasses, 1);
    EXPECT_EQ(live.timers, 2);
    // Takes the child and the frame's timer with it. The timer without a window stays, so one is
    // left until the reset.
    DestroyWindow(frame);
    live = plat::testing::CountLiveObjects();
    EXPECT_EQ(live.windows, 0);
    EXPECT_EQ(live.timers, 1);
    plat::testing::ResetPlatform();
    live = plat::testing::CountLiveObjects();
    EXPECT_EQ(live.timers, 0);
    EXPECT_EQ(live.windowClasses, 0);
}

TEST_F(WindowHooks, MessageBoxIsRecordedAndWrittenToStderr) {
    ::testing::internal::CaptureStderr();
    // Returns IDOK without waiting for anyone. On stderr each line of the text gets the caption in
    // front, while the record keeps the text whole, newline included.
    EXPECT_EQ(MessageBoxA(nullptr, "DirectDraw is missing\nsecond line", "Corvanel", MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Corvanel: DirectDraw is missing\nCorvanel: second line\n");
    const auto shown = plat::testing::MessageBoxesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Corvanel");
    EXPECT_EQ(shown[0].second, "DirectDraw is missing\nsecond line");
}

TEST_F(WindowHooks, TraceNamesCallsAndMessages) {
    std::vector<std::string> lines;
    // The sink writes into a local, so it is removed before the checks, which may leave the test
    // early.
    plat::SetTraceSink([&](const std::string& line) { lines.push_back(line); });
    // A call's line is written when it returns, as it ends with the result. The messages sent
    // during creation therefore come first: WM_NCCREATE, WM_CREATE, then CreateWindowExA.
    HWND w = Make("w", WS_POPUP);
    PostMessageA(w, WM_USER + 2, 0, 0);
    plat::SetTraceSink(nullptr);
    // The checks below index up to lines[2], so a shorter trace must stop the test here.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("msg hwnd=0x", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" WM_NCCREATE w=0 l=0x"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(" WM_CREATE "), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("CreateWindowExA(\"LogWin\", \"w\", ", 0), 0u) << lines[2];
    EXPECT_NE(lines.back().find("PostMessageA(0x"), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("\"WM_USER+2\""), std::string::npos) << lines.back();
}

}  // namespace

#endif  // _WIN32
