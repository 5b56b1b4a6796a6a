// The screen shown for a cleared stage: "GameClearWin", Escape back to the title.
#pragma once

#include "screens/text_screen_win.h"

class GameClearWin : public TextScreenWin {
public:
    GameClearWin();
    ~GameClearWin() override;

    static bool Register();

    const char* GetClassName() const override;

protected:
    LPCSTR GetText() const override;
};
