// HighScoreWin: writes "HighScore" in its top-left corner.
#include "screens/high_score_win.h"

#include "screens/screen_request.h"
#include "screens/text_screen.h"
#include "win/register_win_class.h"

HighScoreWin::HighScoreWin() = default;

HighScoreWin::~HighScoreWin() = default;

bool HighScoreWin::Register() { return RegisterGameWinClass("HighScoreWin"); }

const char* HighScoreWin::GetClassName() const { return "HighScoreWin"; }

LRESULT HighScoreWin::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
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

void HighScoreWin::OnPaint() { PaintScreenText(*this, "HighScore"); }

void HighScoreWin::OnKeyDown(WPARAM key) {
    if (key == VK_ESCAPE) RequestScreen(*this, SCREEN_TITLE);
}
