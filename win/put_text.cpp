// PutText: TextOutA with the length measured by lstrlenA.
#include "win/put_text.h"

void PutText(HDC dc, int x, int y, LPCSTR text) { ::TextOutA(dc, x, y, text, ::lstrlenA(text)); }
