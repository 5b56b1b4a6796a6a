// PaintScreenText: BeginPaint erases with the class's black brush first.
#include "screens/text_screen.h"

#include "win/put_text.h"

void PaintScreenText(BaseWin& screen, LPCSTR text) {
    PAINTSTRUCT paint;
    HDC dc = screen.BeginPaint(&paint);
    PutText(dc, 0, 0, text);
    screen.EndPaint(&paint);
}
