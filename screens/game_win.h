// The play screen: drives its world from a 32 ms timer and leaves on Escape or
// on the world's request.
#pragma once

#include "win/base_win.h"
#include "world/game_world.h"

class GameWin : public BaseWin {
public:
    static constexpr UINT_PTR TIMER_ID = 0;
    static constexpr UINT TIMER_PERIOD_MS = 32;

    GameWin();
    ~GameWin() override;

    static bool Register();

    const char* GetClassName() const override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    GameWorld& GetWorld() { return world; }

private:
    bool OnCreate();
    void OnDestroy();
    void OnPaint();
    void OnKeyDown(WPARAM key);
    void OnTimer();

    GameWorld world;
};
