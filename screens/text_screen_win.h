// What the three message screens share: a window that keeps nothing, shows
// one line of text in its top-left corner and goes back to the title on Escape.
#pragma once

#include "win/base_win.h"

class TextScreenWin : public BaseWin {
public:
    ~TextScreenWin() override;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    TextScreenWin();

    // The line written at (0, 0).
    virtual LPCSTR GetText() const = 0;

private:
    void OnPaint();
    void OnKeyDown(WPARAM key);
};
