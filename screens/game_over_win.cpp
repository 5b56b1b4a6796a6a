// GameOverWin: writes "GameOverWin" in its top-left corner.
#include "screens/game_over_win.h"

#include "win/register_win_class.h"

// Supplies the window class name and the text to show, while TextScreenWin does the painting and
// handles the keys.
GameOverWin::GameOverWin() = default;

GameOverWin::~GameOverWin() = default;

bool GameOverWin::Register() { return RegisterGameWinClass("GameOverWin"); }

const char* GameOverWin::GetClassName() const { return "GameOverWin"; }

LPCSTR GameOverWin::GetText() const { return "GameOverWin"; }
