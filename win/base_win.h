// The abstract window object: binds one platform window to one object and
// routes its messages to the object's WindowProc.
#pragma once

#include <windows.h>

class BaseWin {
public:
    BaseWin();
    BaseWin(const BaseWin&) = delete;
    BaseWin& operator=(const BaseWin&) = delete;

    virtual const char* GetClassName() const = 0;
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual ~BaseWin();
    virtual void Destroy();

    bool Create(DWORD exStyle, LPCSTR windowName, DWORD style, int x, int y, int clientWidth, int clientHeight,
                BaseWin* parent, HMENU menu);
    LRESULT DefaultProc(UINT msg, WPARAM wParam, LPARAM lParam);

    BOOL ShowWindow(int showCommand);
    BOOL UpdateWindow();
    BaseWin* SetFocus();
    HDC BeginPaint(PAINTSTRUCT* paint);
    BOOL EndPaint(PAINTSTRUCT* paint);
    BOOL PostMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
    BOOL KillTimer(UINT_PTR id);
    BOOL GetClientRect(RECT* rect);
    BOOL InvalidateRect(BOOL erase);
    BOOL ClientToScreen(RECT* rect);
    BOOL ScreenToClient(RECT* rect);
    BaseWin* GetParentWin();
    BaseWin* GetTopWin();

    HWND GetHandle() const { return hwnd; }

    static BaseWin* FromHandle(HWND handle);
    static HWND HandleOf(const BaseWin* win);

protected:
    HWND hwnd;

private:
    friend LRESULT CALLBACK SharedWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

    // The object whose window Create is making; its first message binds it.
    static BaseWin* s_creating;
};

LRESULT CALLBACK SharedWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
