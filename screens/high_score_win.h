// The screen shown for the high scores: one line of text, Escape back to the title.
#pragma once

#include "win/base_win.h"

class HighScoreWin : public BaseWin {
public:
    HighScoreWin();
    ~HighScoreWin() override;

    static bool Register();

    const char* GetClassName() const override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    void OnKeyDown(WPARAM key);
};
