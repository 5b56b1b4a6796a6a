// Writes one zero-terminated line of text with the device context's defaults.
#pragma once

#include <windows.h>

void PutText(HDC dc, int x, int y, LPCSTR text);
