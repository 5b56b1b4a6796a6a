// GameClearWin: writes "GameClearWin" in its top-left corner.
#include "screens/game_clear_win.h"

#include "win/register_win_class.h"

// A text screen that supplies just its window class name and its line of text; TextScreenWin
// handles the messages, painting and Escape.
GameClearWin::GameClearWin() = default;

GameClearWin::~GameClearWin() = default;

bool GameClearWin::Register() { return RegisterGameWinClass("GameClearWin"); }

const char* GameClearWin::GetClassName() const { return "GameClearWin"; }

LPCSTR GameClearWin::GetText() const { return "GameClearWin"; }
