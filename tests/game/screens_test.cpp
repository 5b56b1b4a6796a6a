// The five screens inside a running frame: the title menu, the play screen's
// timer and exits, and the message screens' texts and keys.
#include <windows.h>

#include <gtest/gtest.h>

#include <corvanel/platform_test.h>

#include <string>
#include <vector>

#include "frame_fixture.h"
#include "screens/game_clear_win.h"
#include "screens/game_over_win.h"
#include "screens/game_win.h"
#include "screens/high_score_win.h"
#include "screens/title_win.h"

namespace {

using game_test::BitmapFolder;
using game_test::FrameTest;
using game_test::ScopedWorkingDirectory;

bool HasUpdateRegion(HWND hwnd) {
    RECT r;
    return ::GetUpdateRect(hwnd, &r, FALSE) != 0;
}

using ScreenTest = FrameTest;

TEST_F(ScreenTest, TitleArrowsMoveTheHighlightWithWrapAroundAndOneRepaintEach) {
    struct Step {
        int key;
        int selectionAfter;
    };
    const Step steps[] = {
        {VK_UP, 2}, {VK_UP, 1}, {VK_LEFT, 0}, {VK_DOWN, 1}, {VK_DOWN, 2}, {VK_RIGHT, 0}, {VK_LEFT, 2}, {VK_RIGHT, 0},
    };
    TitleWin* title = CurrentScreen<TitleWin>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetSelection(), 0);
    for (const Step& step : steps) {
        ::PostMessageA(ScreenHandle(), WM_KEYDOWN, static_cast<WPARAM>(step.key), 1);
        MSG msg;
        ASSERT_TRUE(::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        ::DispatchMessageA(&msg);
        EXPECT_EQ(title->GetSelection(), step.selectionAfter) << step.key;
        EXPECT_TRUE(HasUpdateRegion(ScreenHandle())) << step.key;
        const std::vector<MSG> taken = Pump();
        EXPECT_EQ(CountTaken(taken, ScreenHandle(), WM_PAINT), 1) << step.key;
    }
}

TEST_F(ScreenTest, TitleIgnoresOtherKeysWithoutRepainting) {
    TitleWin* title = CurrentScreen<TitleWin>();
    for (int key : {VK_ESCAPE, VK_SPACE, int{'A'}, int{'7'}}) {
        PressKey(key);
        EXPECT_EQ(CurrentScreen<TitleWin>(), title);
        EXPECT_EQ(title->GetSelection(), 0);
        EXPECT_FALSE(HasUpdateRegion(ScreenHandle())) << key;
    }
}

TEST_F(ScreenTest, TitleEnterActsOnTheHighlightedItem) {
    PressKey(VK_RETURN);
    EXPECT_NE(CurrentScreen<GameWin>(), nullptr);

    Frame().ChangeScreen(SCREEN_TITLE);
    PressKey(VK_DOWN);
    PressKey(VK_RETURN);
    EXPECT_NE(CurrentScreen<HighScoreWin>(), nullptr);

    Frame().ChangeScreen(SCREEN_TITLE);
    PressKey(VK_UP);
    const std::vector<MSG> taken = PressKey(VK_RETURN);
    EXPECT_EQ(Frame().GetScreen(), nullptr);
    // The posted close reached the frame and asked the loop to end with 0.
    EXPECT_EQ(CountTaken(taken, Frame().GetHandle(), WM_CLOSE), 1);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.back().message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(taken.back().wParam, 0u);
}

TEST_F(ScreenTest, EscapeLeadsFromEveryOtherScreenToAFreshTitle) {
    for (ScreenId code : {SCREEN_GAME, SCREEN_HIGHSCORE, SCREEN_CLEAR, SCREEN_OVER}) {
        Frame().ChangeScreen(code);
        PressKey(VK_ESCAPE);
        TitleWin* title = CurrentScreen<TitleWin>();
        ASSERT_NE(title, nullptr) << code;
        EXPECT_EQ(title->GetSelection(), 0);
        EXPECT_EQ(::GetFocus(), ScreenHandle());
        PressKey(VK_DOWN);
    }
}

TEST_F(ScreenTest, OtherKeysLeaveTheMessageScreensAlone) {
    for (ScreenId code : {SCREEN_HIGHSCORE, SCREEN_CLEAR, SCREEN_OVER}) {
        Frame().ChangeScreen(code);
        BaseWin* screen = Frame().GetScreen();
        for (int key : {VK_RETURN, VK_UP, int{'Q'}}) PressKey(key);
        EXPECT_EQ(Frame().GetScreen(), screen) << code;
    }
}

// The screen's pixels at its top-left corner against the same text written
// by TextOutA on a black memory picture.
void ExpectTextAtTopLeft(HWND screen, const char* text) {
    constexpr int kWidth = 220, kHeight = 24;
    HDC windowDc = ::GetDC(screen);
    HDC memoryDc = ::CreateCompatibleDC(windowDc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(windowDc, kWidth, kHeight);
    HGDIOBJ previous = ::SelectObject(memoryDc, bitmap);
    RECT all{0, 0, kWidth, kHeight};
    ::FillRect(memoryDc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::TextOutA(memoryDc, 0, 0, text, ::lstrlenA(text));
    int differing = 0, white = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF expected = ::GetPixel(memoryDc, x, y);
            differing += ::GetPixel(windowDc, x, y) != expected ? 1 : 0;
            white += expected == RGB(255, 255, 255) ? 1 : 0;
        }
    }
    const COLORREF elsewhere = ::GetPixel(windowDc, 400, 300);
    ::SelectObject(memoryDc, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memoryDc);
    ::ReleaseDC(screen, windowDc);
    EXPECT_GT(white, 0) << text;  // the reference did draw something
    EXPECT_EQ(differing, 0) << text;
    EXPECT_EQ(elsewhere, RGB(0, 0, 0)) << text;
}

TEST_F(ScreenTest, MessageScreensWriteTheirTextsAtTheTopLeft) {
    const std::pair<ScreenId, const char*> screens[] = {
        {SCREEN_CLEAR, "GameClearWin"}, {SCREEN_OVER, "GameOverWin"}, {SCREEN_HIGHSCORE, "HighScore"}};
    for (const auto& [code, text] : screens) {
        Frame().ChangeScreen(code);
        Pump();
        ExpectTextAtTopLeft(ScreenHandle(), text);
    }
}

TEST_F(ScreenTest, PlayScreenRunsItsTimerOnlyWhileItExists) {
    PressKey(VK_RETURN);
    GameWin* game = CurrentScreen<GameWin>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetWorld().GetObjects().size(), 20u);
    EXPECT_EQ(plat::testing::CountLiveObjects().timers, 1);
    PressKey(VK_ESCAPE);
    EXPECT_NE(CurrentScreen<TitleWin>(), nullptr);
    EXPECT_EQ(plat::testing::CountLiveObjects().timers, 0);
}

// Asks for removal, so as the world's player it ends the game.
class LosingObject : public GameObject {
public:
    int32_t Update() override { return -1; }
};

TEST_F(ScreenTest, PlayerLostOnATickLeadsToTheGameOverScreenWithinThatTick) {
    Frame().ChangeScreen(SCREEN_GAME);
    GameWin* game = CurrentScreen<GameWin>();
    ASSERT_NE(game, nullptr);
    // One ordinary tick: the screen stays; any timer identifier counts.
    ::SendMessageA(ScreenHandle(), WM_TIMER, 5, 0);
    EXPECT_EQ(CurrentScreen<GameWin>(), game);
    EXPECT_TRUE(HasUpdateRegion(ScreenHandle()));

    auto* loser = new LosingObject;
    game->GetWorld().Append(loser);
    game->GetWorld().SetPlayer(loser);
    ::PostMessageA(ScreenHandle(), WM_TIMER, 0, 0);
    Pump();
    EXPECT_NE(CurrentScreen<GameOverWin>(), nullptr);
    EXPECT_EQ(plat::testing::CountLiveObjects().timers, 0);
}

// What a screen shows between asking for a repaint and drawing it: the erase
// step of the coming paint runs now, as BeginPaint would run it first.
COLORREF PixelBeforeRepaint(HWND screen, int x, int y) {
    RECT update;
    ::GetUpdateRect(screen, &update, TRUE);
    HDC dc = ::GetDC(screen);
    const COLORREF color = ::GetPixel(dc, x, y);
    ::ReleaseDC(screen, dc);
    return color;
}

// With the host kept from closing the program, every paint is delivered and
// the loop may wait for ticks.
class OpenScreenTest : public ScreenTest {
protected:
    std::string HostScript() const override { return game_test::kHostKeepsOpen; }
};

// Arrow presses and ticks repaint over the last picture: a wipe to the black
// class background first would flash on every one of them.
TEST_F(OpenScreenTest, RepaintsAfterArrowsAndTicksKeepTheLastPictureUntilTheNext) {
    // A spot of the title picture, above the menu, that is not black.
    HDC dc = ::GetDC(ScreenHandle());
    int spot = 0;
    while (spot < 640 * 240 && ::GetPixel(dc, spot % 640, spot / 640) == RGB(0, 0, 0)) spot += 7;
    const int x = spot % 640, y = spot / 640;
    const COLORREF titlePixel = ::GetPixel(dc, x, y);
    ::ReleaseDC(ScreenHandle(), dc);
    ASSERT_LT(y, 240) << "no title picture on screen";
    ::SendMessageA(ScreenHandle(), WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(PixelBeforeRepaint(ScreenHandle(), x, y), titlePixel);

    Frame().ChangeScreen(SCREEN_GAME);
    Pump();
    ::SendMessageA(ScreenHandle(), WM_TIMER, 0, 0);
    EXPECT_EQ(PixelBeforeRepaint(ScreenHandle(), 320, 20), RGB(255, 255, 255));
}

// One step every 32 ms of the clock, on a fixed grid from the screen's start.
TEST_F(OpenScreenTest, PlayScreenTicksEvery32Milliseconds) {
    Frame().ChangeScreen(SCREEN_GAME);
    HWND play = ScreenHandle();
    ASSERT_NE(play, nullptr);
    const unsigned long long started = plat::testing::HeadlessNowMs();
    std::vector<unsigned long long> ticks;
    MSG msg;
    while (ticks.size() < 10 && ::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == play && msg.message == WM_TIMER) ticks.push_back(plat::testing::HeadlessNowMs() - started);
        ::DispatchMessageA(&msg);
    }
    EXPECT_EQ(ticks, (std::vector<unsigned long long>{32, 64, 96, 128, 160, 192, 224, 256, 288, 320}));
}

TEST_F(ScreenTest, MissingSpriteLeavesNoPlayWindowNoTimerAndNoObjects) {
    BitmapFolder folder({"p5.bmp"});
    ScopedWorkingDirectory cwd(folder.Path());
    const int ddrawBefore = plat::testing::CountLiveObjects().directDrawObjects;
    Frame().ChangeScreen(SCREEN_GAME);
    GameWin* game = CurrentScreen<GameWin>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(ScreenHandle(), nullptr);
    EXPECT_EQ(plat::testing::CountLiveObjects().windows, 1);
    EXPECT_EQ(plat::testing::CountLiveObjects().timers, 0);
    EXPECT_TRUE(game->GetWorld().GetObjects().empty());  // cleared by the failed window's destruction
    EXPECT_EQ(game->GetWorld().GetSprite(4).GetKind(), SK_BITMAP);
    Frame().ChangeScreen(static_cast<ScreenId>(-1));
    // The five loaded sprites went with the screen; the title's two pictures
    // had gone with the title.
    EXPECT_EQ(plat::testing::CountLiveObjects().directDrawObjects, ddrawBefore - 2);
    EXPECT_EQ(plat::testing::CountLiveObjects().gdiObjects, 0);
}

}  // namespace
