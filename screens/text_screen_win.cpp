// TextScreenWin: the message screens' window procedure and painting.
#include "screens/text_screen_win.h"

#include "screens/screen_request.h"
#include "win/put_text.h"

// Gives the message screens one window procedure: painting writes the line that the derived class
// returns from GetText, and Escape requests the title screen. There is nothing to set up or tear
// down, so creation always succeeds.
TextScreenWin::TextScreenWin() = default;

TextScreenWin::~TextScreenWin() = default;

LRESULT TextScreenWin::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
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

// BeginPaint erases with the class's black brush first.
void TextScreenWin::OnPaint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(&paint);
    PutText(dc, 0, 0, GetText());
    EndPaint(&paint);
}

void TextScreenWin::OnKeyDown(WPARAM key) {
    // The request deletes this object, so no member may be touched afterwards.
    if (key == VK_ESCAPE) RequestScreen(*this, SCREEN_TITLE);
}
