// The application object and the frame window: start-up and its window
// classes, quitting, screen switching by code, where screens draw, and the
// failures of start-up.
#include <windows.h>

#include <gtest/gtest.h>

#include <corvanel/platform_test.h>

#include <string>

#include "app/app_instance.h"
#include "app/game_app.h"
#include "display/display.h"
#include "frame_fixture.h"
#include "screens/high_score_win.h"
#include "screens/title_win.h"
#include "support/build_paths.h"

namespace {

using game_test::BitmapFolder;
using game_test::FrameTest;
using game_test::GameTest;
using game_test::ScopedWorkingDirectory;

// Runs the application object either already started by FrameTest, with its frame and title screen
// up, or from nothing through Run. The tests then send messages, switch screens or make a platform
// call fail, and look at focus, return codes and the message queue. The window count is the common
// measure: one is the frame alone, two a frame with its screen, zero a start-up that failed. Pump
// dispatches what it takes, so counting messages also carries them out.
int LiveWindows() { return plat::testing::CountLiveObjects().windows; }

TEST_F(FrameTest, StartUpShowsTheFocusedTitleScreenInsideTheFrame) {
    HWND frame = Frame().GetHandle();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(::IsWindowVisible(frame));
    // Borderless, with a system menu for the taskbar's Close; the screen a plain visible child.
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongPtrA(frame, GWL_STYLE)),
              static_cast<DWORD>(WS_POPUP | WS_SYSMENU | WS_VISIBLE));
    EXPECT_EQ(static_cast<DWORD>(::GetWindowLongPtrA(ScreenHandle(), GWL_STYLE)),
              static_cast<DWORD>(WS_CHILD | WS_VISIBLE));
    RECT client;
    ::GetClientRect(frame, &client);
    // Without borders the client area is the whole window, so it has the full 640 by 480.
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    ASSERT_NE(CurrentScreen<TitleWin>(), nullptr);
    EXPECT_EQ(::GetParent(ScreenHandle()), frame);
    EXPECT_TRUE(::IsWindowVisible(ScreenHandle()));
    // Keys go to the window with the focus, so the screen has to hold it and not the frame.
    EXPECT_EQ(::GetFocus(), ScreenHandle());
    EXPECT_NE(Primary().GetInterface(), nullptr);
    EXPECT_NE(BackBuffer().GetInterface(), nullptr);
}

TEST_F(FrameTest, CloseAsksToQuitWithCodeZeroAndKeepsTheFrame) {
    ::SendMessageA(Frame().GetHandle(), WM_CLOSE, 0, 0);
    MSG msg;
    // SendMessage returns after the close has been handled, so the quit message is already due.
    // GetMessage returns 0 for it and for no other message, and wParam carries the exit code.
    EXPECT_EQ(::GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 0u);
    // A close only asks the loop to end; the frame and its screen must stay until shut-down
    // destroys them.
    EXPECT_TRUE(::IsWindow(Frame().GetHandle()));
    EXPECT_NE(Frame().GetScreen(), nullptr);
}

TEST_F(FrameTest, TwoClosesInARowEndTheLoopOnce) {
    ::PostMessageA(Frame().GetHandle(), WM_CLOSE, 0, 0);
    ::PostMessageA(Frame().GetHandle(), WM_CLOSE, 0, 0);
    // Both closes are waiting before the loop starts, so the second is there while the first one's
    // quit is pending.
    EXPECT_EQ(GetApp()->MessageLoop(), 0);
    EXPECT_TRUE(::IsWindow(Frame().GetHandle()));
    EXPECT_NE(Frame().GetScreen(), nullptr);
    // Nothing of the second close is left to end a later loop.
    const std::vector<MSG> left = Pump();
    // A quit message belongs to no window, hence the null handle.
    EXPECT_EQ(CountTaken(left, nullptr, WM_QUIT), 0);
}

TEST_F(FrameTest, QuitCodeBecomesTheLoopsResult) {
    ::PostQuitMessage(7);
    EXPECT_EQ(GetApp()->MessageLoop(), 7);
}

TEST_F(FrameTest, CodesWithoutAScreenDisposeOfTheCurrentOneAndPostNothing) {
    for (int code : {6, -1}) {
        // Puts a screen up again, so that the second code also has one to dispose of.
        Frame().ChangeScreen(SCREEN_TITLE);
        Frame().ChangeScreen(static_cast<ScreenId>(code));
        EXPECT_EQ(Frame().GetScreen(), nullptr) << code;
        // The frame is the one window left.
        EXPECT_EQ(LiveWindows(), 1) << code;
        EXPECT_EQ(CountTaken(Pump(), Frame().GetHandle(), WM_CLOSE), 0) << code;
    }
}

TEST_F(FrameTest, QuitCodeDisposesOfTheScreenAndPostsOneClose) {
    Frame().ChangeScreen(SCREEN_QUIT);
    EXPECT_EQ(Frame().GetScreen(), nullptr);
    EXPECT_EQ(LiveWindows(), 1);
    // Pump also dispatches the close and takes the quit message that follows, so neither carries
    // over into the second count.
    EXPECT_EQ(CountTaken(Pump(), Frame().GetHandle(), WM_CLOSE), 1);
    // With no screen, the quit code still only posts.
    Frame().ChangeScreen(SCREEN_QUIT);
    EXPECT_EQ(CountTaken(Pump(), Frame().GetHandle(), WM_CLOSE), 1);
}

TEST_F(FrameTest, EveryScreenCodeBuildsItsScreenFocusedAndAlone) {
    // Each entry differs from the screen before it, counting the title shown at start-up, so each
    // round is a real switch.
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
        // The frame and the new screen: a third window would be the old screen left behind.
        EXPECT_EQ(LiveWindows(), 2) << className;
        Pump();
    }
}

TEST_F(FrameTest, AskingForTheCurrentScreenBuildsAFreshOne) {
    // Moves the selection off its first entry; a title screen that was reused would still report 1
    // after the switch.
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
    // Code 6 has no screen, so this leaves the frame empty.
    Frame().ChangeScreen(static_cast<ScreenId>(6));
    ::SetFocus(Frame().GetHandle());  // no screen: the frame keeps it
    EXPECT_EQ(::GetFocus(), Frame().GetHandle());
}

TEST_F(FrameTest, ScreenThatCannotBeCreatedStaysWindowlessUntilReplaced) {
    BitmapFolder folder({"StartupMenu.bmp"});
    // Pictures are looked up by relative name, so this decides which are found. Declared after
    // folder, it is destroyed first, and the process leaves the directory before folder goes.
    ScopedWorkingDirectory cwd(folder.Path());
    // Compared as a difference, because the frame's device and surfaces stay alive throughout.
    const int ddrawBefore = plat::testing::CountLiveObjects().directDrawObjects;
    Frame().ChangeScreen(SCREEN_TITLE);
    // The screen object stays although it has no window, so code that needs the window must test
    // the handle and not the object.
    ASSERT_NE(Frame().GetScreen(), nullptr);
    EXPECT_EQ(ScreenHandle(), nullptr);
    EXPECT_EQ(LiveWindows(), 1);
    EXPECT_EQ(::GetFocus(), nullptr);
    // Title.bmp loaded before the failure and was given back, surface and
    // bitmap, with the window; the old title's two pictures went with it.
    EXPECT_EQ(plat::testing::CountLiveObjects().gdiObjects, 0);
    EXPECT_EQ(plat::testing::CountLiveObjects().directDrawObjects, ddrawBefore - 2);
    Frame().ChangeScreen(SCREEN_HIGHSCORE);
    EXPECT_NE(ScreenHandle(), nullptr);
}

TEST_F(FrameTest, DeletingAWindowObjectWhoseWindowStillExistsIsSafe) {
    auto* orphan = new HighScoreWin;
    // Made directly as a second child of the frame and not through ChangeScreen, so the frame does
    // not hold it as its screen and the test has to delete it.
    ASSERT_TRUE(orphan->Create(0, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, &Frame(), nullptr));
    HWND handle = orphan->GetHandle();
    delete orphan;  // its destruction messages must not reach the dying object
    EXPECT_FALSE(::IsWindow(handle));
    EXPECT_EQ(LiveWindows(), 2);  // the frame and its own screen
}

// Uses GameTest and not FrameTest, because Run does the whole start-up itself.
TEST_F(GameTest, RunEndsWithExitCodeZeroAndGivesEverythingBack) {
    ScopedWorkingDirectory cwd(build_paths::kRunDir);
    // The headless host closes the frame as soon as the loop waits.
    char commandLine[] = "--ignored argument";
    EXPECT_EQ(GetApp()->Run(nullptr, nullptr, commandLine, SW_SHOWNORMAL), 0);
    // The application object outlives Run, so it can still be asked what it holds; null handles
    // and interfaces show that shut-down let go of them.
    EXPECT_EQ(GetApp()->GetMainWin().GetHandle(), nullptr);
    EXPECT_EQ(Primary().GetInterface(), nullptr);
    EXPECT_EQ(GetDisplay()->GetDirectDraw(), nullptr);
}

// The order is the order of registration, which the test below relies on: entry i is call i + 1.
const char* const kClassesInOrder[] = {"GameAppWin",   "TitleWin",    "GameWin",
                                       "GameClearWin", "GameOverWin", "HighScoreWin"};

// GetClassInfoExA returns zero for an unknown class. Classes are looked up by instance as well as
// name, so the application's own is passed.
bool Registered(const char* name) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    return ::GetClassInfoExA(GetAppInstance(), name, &wc) != 0;
}

TEST_F(GameTest, RegistrationStopsAtTheFirstRefusedClass) {
    for (int refused = 1; refused <= 6; ++refused) {
        // Without the reset, classes registered in one round would still be found in the next.
        plat::testing::ResetPlatform();
        plat::testing::FailNthCall("RegisterClassExA", refused);
        char commandLine[] = "";
        EXPECT_EQ(GetApp()->Run(nullptr, nullptr, commandLine, SW_SHOWNORMAL), -1) << refused;
        EXPECT_EQ(LiveWindows(), 0) << refused;
        // The ones before stay registered; the ones after were never attempted.
        for (int i = 0; i < 6; ++i) {
            // With refused at 3, entries 0 and 1 give 1 < 3 and 2 < 3 and must be registered,
            // while entry 2 gives 3 < 3 and must not be.
            EXPECT_EQ(Registered(kClassesInOrder[i]), i + 1 < refused)
                << kClassesInOrder[i] << " with class " << refused << " refused";
        }
    }
}

TEST_F(GameTest, EveryWindowClassTakesTheGamesIconCursorAndBlackBackground) {
    ScopedWorkingDirectory cwd(build_paths::kRunDir);
    // A real module handle, where other runs pass null: the icon is loaded from this module, and
    // the classes are looked up under it.
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    char commandLine[] = "";
    // The classes stay registered after Run returns, so they can be read afterwards.
    ASSERT_EQ(GetApp()->Run(instance, nullptr, commandLine, SW_SHOWNORMAL), 0);
    // LoadIconA returns the same shared handle for the same resource, so comparing handles is
    // enough and nothing has to be destroyed.
    HICON icon = ::LoadIconA(instance, MAKEINTRESOURCEA(101));
    ASSERT_NE(icon, nullptr);
    for (const char* name : kClassesInOrder) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        ASSERT_NE(::GetClassInfoExA(instance, name, &wc), 0) << name;
        EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW)) << name;
        EXPECT_EQ(wc.lpfnWndProc, &SharedWndProc) << name;
        EXPECT_EQ(wc.cbClsExtra, 0) << name;
        EXPECT_EQ(wc.cbWndExtra, 0) << name;
        EXPECT_EQ(wc.hInstance, instance) << name;
        EXPECT_EQ(wc.hIcon, icon) << name;
        EXPECT_EQ(wc.hIconSm, icon) << name;
        EXPECT_EQ(wc.hCursor, ::LoadCursorA(nullptr, IDC_ARROW)) << name;
        EXPECT_EQ(wc.hbrBackground, ::GetStockObject(BLACK_BRUSH)) << name;
        EXPECT_EQ(wc.lpszMenuName, nullptr) << name;
    }
}

// Dispatches every message that is due now.
void DispatchWaiting() {
    // A quit message is taken off the queue and ends the loop without being dispatched.
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) ::DispatchMessageA(&msg);
}

// Gives the platform a different host script, so that the frame stays up while a test reads its
// pixels.
class OpenGameTest : public GameTest {
protected:
    std::string HostScript() const override { return game_test::kHostKeepsOpen; }
};

// Screens draw at their window's place on the desktop: a frame of its own,
// away from the corner where g_app's opens, brought up as start-up does it.
TEST_F(OpenGameTest, ScreensDrawWhereTheFrameStandsOnTheDesktop) {
    ScopedWorkingDirectory cwd(build_paths::kRunDir);
    // This test does not go through Run, so the classes must be registered before the frame is
    // created.
    ASSERT_TRUE(GetApp()->RegisterClasses());
    GameAppWin frame;
    ASSERT_TRUE(frame.Create(0, "Corvanel", WS_POPUP | WS_SYSMENU, 120, 80, 640, 480, nullptr, nullptr));
    frame.ShowWindow(SW_SHOW);
    DispatchWaiting();
    HWND screen = BaseWin::HandleOf(frame.GetScreen());
    // This context counts from the screen's own corner: its (0, 0) is desktop (120, 80), so a
    // picture drawn at the desktop's corner would not match.
    HDC screenDc = ::GetDC(screen);

    // The title picture from the client area's corner (the menu column left out).
    HBITMAP title = static_cast<HBITMAP>(::LoadImageA(nullptr, "Title.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    HDC titleDc = ::CreateCompatibleDC(screenDc);
    HGDIOBJ previous = ::SelectObject(titleDc, title);
    int differing = 0;
    // Every fourth pixel each way gives 160 by 120, or 19200, samples.
    for (int y = 0; y < 480; y += 4) {
        for (int x = 0; x < 640; x += 4) {
            // The menu lies over the picture in this area, 100 wide and 150 high.
            const bool menuColumn = x >= 270 && x < 370 && y >= 240 && y < 390;
            if (!menuColumn) differing += ::GetPixel(screenDc, x, y) != ::GetPixel(titleDc, x, y) ? 1 : 0;
        }
    }
    ::SelectObject(titleDc, previous);
    ::DeleteDC(titleDc);
    ::DeleteObject(title);
    ::ReleaseDC(screen, screenDc);
    // Without the picture loaded, the comparison would say nothing about the screen.
    EXPECT_NE(title, nullptr);
    EXPECT_EQ(differing, 0);

    // The play field: outlined along the client area's edges, white inside.
    frame.ChangeScreen(SCREEN_GAME);
    DispatchWaiting();
    // The switch destroyed the title's window, so the handle and the context are fetched again.
    screen = BaseWin::HandleOf(frame.GetScreen());
    screenDc = ::GetDC(screen);
    EXPECT_EQ(::GetPixel(screenDc, 0, 0), RGB(0, 0, 0));
    // The last pixel inside 640 by 480; an outline one pixel too large would miss it.
    EXPECT_EQ(::GetPixel(screenDc, 639, 479), RGB(0, 0, 0));
    EXPECT_EQ(::GetPixel(screenDc, 1, 1), RGB(255, 255, 255));
    EXPECT_EQ(::GetPixel(screenDc, 638, 8), RGB(255, 255, 255));
    ::ReleaseDC(screen, screenDc);
    // A frame local to this test, which the fixture does not know of.
    frame.Destroy();
}

TEST_F(GameTest, DeviceFailureShowsItsMessageAndRunReturnsMinusOne) {
    plat::testing::FailNthCall("DirectDrawCreate", 1);
    char commandLine[] = "";
    EXPECT_EQ(GetApp()->Run(nullptr, nullptr, commandLine, SW_SHOWNORMAL), -1);
    EXPECT_EQ(LiveWindows(), 0);
    EXPECT_EQ(GetApp()->GetMainWin().GetHandle(), nullptr);
    const auto boxes = plat::testing::MessageBoxesShown();
    // Start-up must not add a box of its own to the one the display shows.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "DirectX Error!");
    EXPECT_EQ(boxes[0].second,
              "DirectX Initialization Failed.\nPlease reinstall DirectX3.0\n\nDirectDrawCreate() Failed");
}

TEST_F(GameTest, SurfaceFailureAtStartUpReleasesTheDevice) {
    plat::testing::FailNthCall("IDirectDraw::CreateSurface", 1);
    char commandLine[] = "";
    EXPECT_EQ(GetApp()->Run(nullptr, nullptr, commandLine, SW_SHOWNORMAL), -1);
    // Unlike a failed device, a failed surface ends start-up without a message.
    EXPECT_TRUE(plat::testing::MessageBoxesShown().empty());
    // The device existed when the surface failed, so start-up has to release it on the way out;
    // one left behind would make a later Init refuse.
    EXPECT_EQ(GetDisplay()->GetDirectDraw(), nullptr);
}

}  // namespace
