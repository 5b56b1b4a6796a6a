// The application object and the frame window: start-up, quitting, screen
// switching by code, and the failures of start-up.
#include <windows.h>

#include <gtest/gtest.h>

#include <corvanel/platform_test.h>

#include <string>

#include "app/game_app.h"
#include "display/display.h"
#include "frame_fixture.h"
#include "screens/high_score_win.h"
#include "screens/title_win.h"

namespace {

using game_test::BitmapFolder;
using game_test::FrameTest;
using game_test::GameTest;
using game_test::ScopedWorkingDirectory;

int LiveWindows() { return plat::testing::CountLiveObjects().windows; }

TEST_F(FrameTest, StartUpShowsTheFocusedTitleScreenInsideTheFrame) {
    HWND frame = Frame().GetHandle();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(::IsWindowVisible(frame));
    RECT client;
    ::GetClientRect(frame, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    ASSERT_NE(CurrentScreen<TitleWin>(), nullptr);
    EXPECT_EQ(::GetParent(ScreenHandle()), frame);
    EXPECT_TRUE(::IsWindowVisible(ScreenHandle()));
    EXPECT_EQ(::GetFocus(), ScreenHandle());
    EXPECT_NE(Primary().GetInterface(), nullptr);
    EXPECT_NE(BackBuffer().GetInterface(), nullptr);
}

TEST_F(FrameTest, CloseAsksToQuitWithCodeZeroAndKeepsTheFrame) {
    ::SendMessageA(Frame().GetHandle(), WM_CLOSE, 0, 0);
    MSG msg;
    EXPECT_EQ(::GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_TRUE(::IsWindow(Frame().GetHandle()));
    EXPECT_NE(Frame().GetScreen(), nullptr);
}

TEST_F(FrameTest, TwoClosesInARowEndTheLoopOnce) {
    ::PostMessageA(Frame().GetHandle(), WM_CLOSE, 0, 0);
    ::PostMessageA(Frame().GetHandle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(GetApp()->MessageLoop(), 0);
    EXPECT_TRUE(::IsWindow(Frame().GetHandle()));
    EXPECT_NE(Frame().GetScreen(), nullptr);
    // Nothing of the second close is left to end a later loop.
    const std::vector<MSG> left = Pump();
    EXPECT_EQ(CountTaken(left, nullptr, WM_QUIT), 0);
}

TEST_F(FrameTest, CodesWithoutAScreenDisposeOfTheCurrentOneAndPostNothing) {
    for (int code : {6, -1}) {
        Frame().ChangeScreen(SCREEN_TITLE);
        Frame().ChangeScreen(static_cast<ScreenId>(code));
        EXPECT_EQ(Frame().GetScreen(), nullptr) << code;
        EXPECT_EQ(LiveWindows(), 1) << code;
        EXPECT_EQ(CountTaken(Pump(), Frame().GetHandle(), WM_CLOSE), 0) << code;
    }
}

TEST_F(FrameTest, QuitCodeDisposesOfTheScreenAndPostsOneClose) {
    Frame().ChangeScreen(SCREEN_QUIT);
    EXPECT_EQ(Frame().GetScreen(), nullptr);
    EXPECT_EQ(LiveWindows(), 1);
    EXPECT_EQ(CountTaken(Pump(), Frame().GetHandle(), WM_CLOSE), 1);
    // With no screen, the quit code still only posts.
    Frame().ChangeScreen(SCREEN_QUIT);
    EXPECT_EQ(CountTaken(Pump(), Frame().GetHandle(), WM_CLOSE), 1);
}

TEST_F(FrameTest, EveryScreenCodeBuildsItsScreenFocusedAndAlone) {
    const std::pair<ScreenId, std::string> screens[] = {
        {SCREEN_GAME, "GameWin"},           {SCREEN_CLEAR, "GameClearWin"}, {SCREEN_OVER, "GameOverWin"},
        {SCREEN_HIGHSCORE, "HighScoreWin"}, {SCREEN_TITLE, "TitleWin"},
    };
    for (const auto& [code, className] : screens) {
        Frame().ChangeScreen(code);
        ASSERT_NE(Frame().GetScreen(), nullptr) << className;
        EXPECT_EQ(Frame().GetScreen()->GetClassName(), className);
        EXPECT_NE(ScreenHandle(), nullptr) << className;
        EXPECT_EQ(::GetFocus(), ScreenHandle()) << className;
        EXPECT_EQ(LiveWindows(), 2) << className;
        Pump();
    }
}

TEST_F(FrameTest, AskingForTheCurrentScreenBuildsAFreshOne) {
    PressKey(VK_DOWN);
    ASSERT_EQ(CurrentScreen<TitleWin>()->GetSelection(), 1);
    Frame().ChangeScreen(SCREEN_TITLE);
    ASSERT_NE(CurrentScreen<TitleWin>(), nullptr);
    EXPECT_EQ(CurrentScreen<TitleWin>()->GetSelection(), 0);
    EXPECT_EQ(LiveWindows(), 2);
}

TEST_F(FrameTest, FocusGivenToTheFrameIsPassedToTheScreen) {
    ::SetFocus(Frame().GetHandle());
    EXPECT_EQ(::GetFocus(), ScreenHandle());
    Frame().ChangeScreen(static_cast<ScreenId>(6));
    ::SetFocus(Frame().GetHandle());  // no screen: the frame keeps it
    EXPECT_EQ(::GetFocus(), Frame().GetHandle());
}

TEST_F(FrameTest, ScreenThatCannotBeCreatedStaysWindowlessUntilReplaced) {
    BitmapFolder folder({"StartupMenu.bmp"});
    ScopedWorkingDirectory cwd(folder.Path());
    Frame().ChangeScreen(SCREEN_TITLE);
    ASSERT_NE(Frame().GetScreen(), nullptr);
    EXPECT_EQ(ScreenHandle(), nullptr);
    EXPECT_EQ(LiveWindows(), 1);
    EXPECT_EQ(::GetFocus(), nullptr);
    // Title.bmp loaded before the failure and was given back.
    EXPECT_EQ(plat::testing::CountLiveObjects().gdiObjects, 0);
    Frame().ChangeScreen(SCREEN_HIGHSCORE);
    EXPECT_NE(ScreenHandle(), nullptr);
}

TEST_F(FrameTest, DeletingAWindowObjectWhoseWindowStillExistsIsSafe) {
    auto* orphan = new HighScoreWin;
    ASSERT_TRUE(orphan->Create(0, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, &Frame(), nullptr));
    HWND handle = orphan->GetHandle();
    delete orphan;  // its destruction messages must not reach the dying object
    EXPECT_FALSE(::IsWindow(handle));
    EXPECT_EQ(LiveWindows(), 2);  // the frame and its own screen
}

TEST_F(GameTest, RunEndsWithExitCodeZeroAndGivesEverythingBack) {
    ScopedWorkingDirectory cwd(CORVANEL_RUN_DIR);
    // The headless host closes the frame as soon as the loop waits.
    char commandLine[] = "--ignored argument";
    EXPECT_EQ(GetApp()->Run(nullptr, nullptr, commandLine, SW_SHOWNORMAL), 0);
    EXPECT_EQ(GetApp()->GetMainWin().GetHandle(), nullptr);
    EXPECT_EQ(Primary().GetInterface(), nullptr);
    EXPECT_EQ(GetDisplay()->GetDirectDraw(), nullptr);
}

TEST_F(GameTest, ThirdClassFailingStopsRegistrationAndStartUp) {
    plat::testing::FailNthCall("RegisterClassExA", 3);
    char commandLine[] = "";
    EXPECT_EQ(GetApp()->Run(nullptr, nullptr, commandLine, SW_SHOWNORMAL), -1);
    EXPECT_EQ(LiveWindows(), 0);
    // The first two stay registered; the last three were never attempted.
    auto registerAgain = [](const char* name) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(WNDCLASSEXA);
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = name;
        return ::RegisterClassExA(&wc) != 0;
    };
    EXPECT_FALSE(registerAgain("GameAppWin"));
    EXPECT_FALSE(registerAgain("TitleWin"));
    EXPECT_TRUE(registerAgain("GameWin"));
    EXPECT_TRUE(registerAgain("GameClearWin"));
    EXPECT_TRUE(registerAgain("GameOverWin"));
    EXPECT_TRUE(registerAgain("HighScoreWin"));
}

TEST_F(GameTest, DeviceFailureShowsItsMessageAndRunReturnsMinusOne) {
    plat::testing::FailNthCall("DirectDrawCreate", 1);
    char commandLine[] = "";
    EXPECT_EQ(GetApp()->Run(nullptr, nullptr, commandLine, SW_SHOWNORMAL), -1);
    EXPECT_EQ(LiveWindows(), 0);
    EXPECT_EQ(GetApp()->GetMainWin().GetHandle(), nullptr);
    const auto boxes = plat::testing::MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "DirectX Error!");
    EXPECT_EQ(boxes[0].second,
              "DirectX Initialization Failed.\nPlease reinstall DirectX3.0\n\nDirectDrawCreate() Failed");
}

TEST_F(GameTest, SurfaceFailureAtStartUpReleasesTheDevice) {
    plat::testing::FailNthCall("IDirectDraw::CreateSurface", 1);
    char commandLine[] = "";
    EXPECT_EQ(GetApp()->Run(nullptr, nullptr, commandLine, SW_SHOWNORMAL), -1);
    EXPECT_TRUE(plat::testing::MessageBoxesShown().empty());
    EXPECT_EQ(GetDisplay()->GetDirectDraw(), nullptr);
}

}  // namespace
