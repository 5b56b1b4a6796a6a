// The screen shown for a lost game: one line of text, Escape back to the title.
#pragma once

#include "win/base_win.h"

class GameOverWin : public BaseWin {
public:
    GameOverWin();
    ~GameOverWin() override;

    static bool Register();

    const char* GetClassName() const override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();
    void OnKeyDown(WPARAM key);
};
