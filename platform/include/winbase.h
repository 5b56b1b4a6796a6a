// Kernel services of the Windows API subset: strings, modules, time.
#pragma once

#include <windef.h>

int WINAPI lstrlenA(LPCSTR text);
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
DWORD WINAPI GetTickCount(void);
void WINAPI Sleep(DWORD milliseconds);
void WINAPI OutputDebugStringA(LPCSTR text);

#define ZeroMemory(dest, len) __builtin_memset((dest), 0, (len))
#define CopyMemory(dest, src, len) __builtin_memcpy((dest), (src), (len))
