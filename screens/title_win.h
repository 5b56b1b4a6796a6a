// The title screen: the title picture with a three-item menu over it.
#pragma once

#include <cstdint>

#include "display/surface.h"
#include "win/base_win.h"

class TitleWin : public BaseWin {
public:
    static constexpr int ITEM_COUNT = 3;
    static constexpr int ITEM_START = 0;
    static constexpr int ITEM_HIGHSCORE = 1;
    static constexpr int ITEM_EXIT = 2;

    TitleWin();
    ~TitleWin() override;

    static bool Register();

    const char* GetClassName() const override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    int32_t GetSelection() const { return selection; }

private:
    bool OnCreate();
    void OnDestroy();
    void OnPaint();
    void OnKeyDown(WPARAM key);
    void MoveSelection(int32_t step);

    Surface titleImage;
    Surface menuImage;
    // Views 0-2 are the items' normal looks, view i + 3 item i highlighted.
    Surface itemViews[2 * ITEM_COUNT];
    int32_t selection;
};
