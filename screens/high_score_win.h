// The screen shown for the high scores: "HighScore", Escape back to the title.
#pragma once

#include "screens/text_screen_win.h"

class HighScoreWin : public TextScreenWin {
public:
    HighScoreWin();
    ~HighScoreWin() override;

    static bool Register();

    const char* GetClassName() const override;

protected:
    LPCSTR GetText() const override;
};
