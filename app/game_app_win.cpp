// GameAppWin: display bring-up and tear-down, quitting on WM_CLOSE, and the
// screen switch.
#include "app/game_app_win.h"

#include <new>

#include <ddraw.h>

#include "app/game_size.h"
#include "display/display.h"
#include "screens/game_clear_win.h"
#include "screens/game_over_win.h"
#include "screens/game_win.h"
#include "screens/high_score_win.h"
#include "screens/title_win.h"
#include "win/put_text.h"
#include "win/register_win_class.h"

namespace {

// The frame's messages drive the display and the screens: creation sets up the display and opens
// the title screen, destruction removes the screen and then releases the surfaces and the display.
// ChangeScreen keeps at most one screen, deleting the old one before NewScreen makes the next. An
// unknown code or a failed allocation yields null, which leaves the frame without a screen.
BaseWin* NewScreen(ScreenId code) {
    switch (code) {
        case SCREEN_TITLE:
            return new (std::nothrow) TitleWin;
        case SCREEN_GAME:
            return new (std::nothrow) GameWin;
        case SCREEN_CLEAR:
            return new (std::nothrow) GameClearWin;
        case SCREEN_OVER:
            return new (std::nothrow) GameOverWin;
        case SCREEN_HIGHSCORE:
            return new (std::nothrow) HighScoreWin;
        default:
            return nullptr;
    }
}

}  // namespace

GameAppWin::GameAppWin() : screen(nullptr) {}

// The window and the screen are gone on every path before the frame object is.
GameAppWin::~GameAppWin() = default;

bool GameAppWin::Register() { return RegisterGameWinClass("GameAppWin"); }

const char* GameAppWin::GetClassName() const { return "GameAppWin"; }

LRESULT GameAppWin::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            // Returning -1 from WM_CREATE makes Windows abandon the window, so a display failure
            // ends start-up.
            return OnCreate(wParam, lParam) ? 0 : -1;
        case WM_DESTROY:
            OnDestroy(wParam, lParam);
            return 0;
        case WM_SETFOCUS:
            // The frame passes keyboard focus on to its screen; there is none during start-up or
            // partway through a switch.
            if (screen != nullptr) screen->SetFocus();
            return 0;
        case WM_PAINT:
            OnPaint(wParam, lParam);
            return 0;
        case WM_CLOSE:
            // The loop ends first; Run destroys the frame afterwards.
            ::PostQuitMessage(0);
            return 0;
        default:
            return DefaultProc(msg, wParam, lParam);
    }
}

bool GameAppWin::OnCreate(WPARAM, LPARAM) {
    Display* display = GetDisplay();
    // The order matters: DirectDraw needs the cooperative level, set on this window, before
    // surfaces can be created.
    if (!display->Init(hwnd)) return false;
    if (!display->SetCooperativeLevel(DDSCL_NORMAL)) return false;
    if (!display->CreateSurfaces()) return false;
    screen = nullptr;
    ChangeScreen(SCREEN_TITLE);
    return true;
}

void GameAppWin::OnDestroy(WPARAM, LPARAM) {
    ChangeScreen(SCREEN_QUIT);
    GetDisplay()->ReleaseSurfaces();
    GetDisplay()->Release();
}

void GameAppWin::OnPaint(WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(&paint);
    PutText(dc, 0, 0, "GameAppWin");
    EndPaint(&paint);
}

void GameAppWin::ChangeScreen(ScreenId code) {
    if (screen != nullptr) {
        // The old screen's WM_DESTROY runs before anything new is made.
        screen->Destroy();
        BaseWin* old = screen;
        // Cleared before the delete, so WM_SETFOCUS cannot reach an object being destroyed.
        screen = nullptr;
        delete old;
    }
    if (code == SCREEN_QUIT) {
        // Posted rather than sent, so the caller finishes before WM_CLOSE is handled and ends the
        // message loop.
        PostMessage(WM_CLOSE, 0, 0);
    } else {
        screen = NewScreen(code);
    }
    if (screen != nullptr) {
        screen->Create(0, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, GAME_WIDTH, GAME_HEIGHT, this, nullptr);
        screen->SetFocus();
    }
}
