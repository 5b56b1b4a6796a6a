// HighScoreWin: writes "HighScore" in its top-left corner.
#include "screens/high_score_win.h"

#include "win/register_win_class.h"

// A text screen whose shown line differs from its window class name; messages, painting and Escape
// are left to TextScreenWin.
HighScoreWin::HighScoreWin() = default;

HighScoreWin::~HighScoreWin() = default;

bool HighScoreWin::Register() { return RegisterGameWinClass("HighScoreWin"); }

const char* HighScoreWin::GetClassName() const { return "HighScoreWin"; }

LPCSTR HighScoreWin::GetText() const { return "HighScore"; }
