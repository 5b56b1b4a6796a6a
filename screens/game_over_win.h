// The screen shown for a lost game: "GameOverWin", Escape back to the title.
#pragma once

#include "screens/text_screen_win.h"

class GameOverWin : public TextScreenWin {
public:
    GameOverWin();
    ~GameOverWin() override;

    static bool Register();

    const char* GetClassName() const override;

protected:
    LPCSTR GetText() const override;
};
