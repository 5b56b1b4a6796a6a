// The frame window: owns the display while it exists and the current screen,
// and switches screens by ScreenId.
#pragma once

#include "app/screen_id.h"
#include "win/base_win.h"

class GameAppWin : public BaseWin {
public:
    GameAppWin();
    ~GameAppWin() override;

    static bool Register();

    const char* GetClassName() const override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void ChangeScreen(ScreenId code);
    BaseWin* GetScreen() const { return screen; }

private:
    bool OnCreate(WPARAM wParam, LPARAM lParam);
    void OnDestroy(WPARAM wParam, LPARAM lParam);
    void OnPaint(WPARAM wParam, LPARAM lParam);

    BaseWin* screen;
};
