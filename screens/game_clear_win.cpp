// GameClearWin: writes "GameClearWin" in its top-left corner.
#include "screens/game_clear_win.h"

#include "screens/screen_request.h"
#include "screens/text_screen.h"
#include "win/register_win_class.h"

GameClearWin::GameClearWin() = default;

GameClearWin::~GameClearWin() = default;

bool GameClearWin::Register() { return RegisterGameWinClass("GameClearWin"); }

const char* GameClearWin::GetClassName() const { return "GameClearWin"; }

LRESULT GameClearWin::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
        case WM_DESTROY:
            return 0;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(wParam);
            return 0;
        default:
            return DefaultProc(msg, wParam, lParam);
    }
}

void GameClearWin::OnPaint() { PaintScreenText(*this, "GameClearWin"); }

void GameClearWin::OnKeyDown(WPARAM key) {
    if (key == VK_ESCAPE) RequestScreen(*this, SCREEN_TITLE);
}
