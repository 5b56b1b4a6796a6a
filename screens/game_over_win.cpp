// GameOverWin: writes "GameOverWin" in its top-left corner.
#include "screens/game_over_win.h"

#include "screens/screen_request.h"
#include "screens/text_screen.h"
#include "win/register_win_class.h"

GameOverWin::GameOverWin() = default;

GameOverWin::~GameOverWin() = default;

bool GameOverWin::Register() { return RegisterGameWinClass("GameOverWin"); }

const char* GameOverWin::GetClassName() const { return "GameOverWin"; }

LRESULT GameOverWin::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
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

void GameOverWin::OnPaint() { PaintScreenText(*this, "GameOverWin"); }

void GameOverWin::OnKeyDown(WPARAM key) {
    if (key == VK_ESCAPE) RequestScreen(*this, SCREEN_TITLE);
}
