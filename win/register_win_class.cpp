// Registers window classes with SharedWndProc as their window procedure.
#include "win/register_win_class.h"

#include "app/app_instance.h"
#include "res/resource.h"
#include "win/base_win.h"

bool RegisterWinClass(LPCSTR className, UINT style, HICON icon, HCURSOR cursor, HBRUSH background, LPCSTR menuName) {
    WNDCLASSEXA wc;
    wc.cbSize = sizeof(WNDCLASSEXA);
    wc.style = style;
    wc.lpfnWndProc = SharedWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = GetAppInstance();
    wc.hIcon = icon;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszMenuName = menuName;
    wc.lpszClassName = className;
    wc.hIconSm = icon;
    return ::RegisterClassExA(&wc) != 0;
}

bool RegisterGameWinClass(LPCSTR className) {
    HICON icon = ::LoadIconA(GetAppInstance(), MAKEINTRESOURCEA(IDI_CORVANEL));
    HCURSOR cursor = ::LoadCursorA(nullptr, IDC_ARROW);
    HBRUSH background = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    return RegisterWinClass(className, CS_HREDRAW | CS_VREDRAW, icon, cursor, background, nullptr);
}
