// GameWin: one world step per timer message, one repaint per step.
#include "screens/game_win.h"

#include "screens/screen_request.h"
#include "win/register_win_class.h"

// Runs play from window messages: creation sets up the world and starts the timer, each timer
// message advances the world, and painting draws its current state at the client area's screen
// position. Escape or the result of an update asks for another screen, which deletes this object,
// so each request ends its handler.
GameWin::GameWin() = default;

GameWin::~GameWin() = default;

bool GameWin::Register() { return RegisterGameWinClass("GameWin"); }

const char* GameWin::GetClassName() const { return "GameWin"; }

LRESULT GameWin::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            // Answering WM_CREATE with -1 makes the window's creation fail.
            return OnCreate() ? 0 : -1;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(wParam);
            return 0;
        case WM_TIMER:
            OnTimer();
            return 0;
        default:
            return DefaultProc(msg, wParam, lParam);
    }
}

bool GameWin::OnCreate() {
    if (!world.Init()) return false;
    SetTimer(TIMER_ID, TIMER_PERIOD_MS);
    return true;
}

// Also runs after a failed creation: the timer may never have started and the
// world may be half built.
void GameWin::OnDestroy() {
    KillTimer(TIMER_ID);
    world.Clear();
}

void GameWin::OnPaint() {
    PAINTSTRUCT paint;
    // The pair marks the window as painted, or WM_PAINT would keep coming; the world draws without
    // this device context.
    BeginPaint(&paint);
    EndPaint(&paint);
    RECT client;
    GetClientRect(&client);
    ClientToScreen(&client);
    world.Draw(client.left, client.top);
}

void GameWin::OnKeyDown(WPARAM key) {
    if (key == VK_ESCAPE) RequestScreen(*this, SCREEN_TITLE);
}

void GameWin::OnTimer() {
    // Comes before the update because a screen request below deletes this object.
    InvalidateRect(FALSE);
    switch (world.Update()) {
        case WR_TITLE:
            RequestScreen(*this, SCREEN_TITLE);
            return;
        case WR_CLEAR:
            RequestScreen(*this, SCREEN_CLEAR);
            return;
        case WR_OVER:
            RequestScreen(*this, SCREEN_OVER);
            return;
        default:
            return;
    }
}
