// TitleWin: composes picture and menu in the back buffer, moves the highlight
// with the arrows and acts on Enter.
#include "screens/title_win.h"

#include <ddraw.h>

#include "display/display.h"
#include "screens/screen_request.h"
#include "win/register_win_class.h"

namespace {

// The first four constants describe the sheet in menuImage, the last three the place on screen.
// Rows are 40 apart in the sheet but 60 apart on screen, so item 2 is cut from y = 80 and drawn at
// 240 + 2 * 60 = 360.
constexpr int MENU_ITEM_WIDTH = 100;
constexpr int MENU_ITEM_HEIGHT = 30;
constexpr int MENU_ITEM_PITCH = 40;
constexpr int MENU_HIGHLIGHT_COLUMN = 100;
constexpr int MENU_ITEM_X = 270;
constexpr int MENU_FIRST_ITEM_Y = 240;
constexpr int MENU_ITEM_SPACING = 60;

}  // namespace

TitleWin::TitleWin() : selection(0) {}

TitleWin::~TitleWin() = default;

bool TitleWin::Register() { return RegisterGameWinClass("TitleWin"); }

const char* TitleWin::GetClassName() const { return "TitleWin"; }

LRESULT TitleWin::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            // Windows takes -1 from WM_CREATE as a refusal and fails the window's creation, so a
            // missing bitmap never leaves a half-loaded title on screen.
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
        default:
            return DefaultProc(msg, wParam, lParam);
    }
}

bool TitleWin::OnCreate() {
    if (!titleImage.LoadBitmap("Title.bmp")) return false;
    if (!menuImage.LoadBitmap("StartupMenu.bmp")) return false;
    for (int item = 0; item < ITEM_COUNT; ++item) {
        const int top = item * MENU_ITEM_PITCH;
        // SetView gets edges, not sizes: item 1 is (0, 40) to (100, 70) here, and its highlighted
        // look in slot 4 is (100, 40) to (200, 70).
        itemViews[item].SetView(menuImage, 0, top, MENU_ITEM_WIDTH, top + MENU_ITEM_HEIGHT);
        itemViews[item + ITEM_COUNT].SetView(menuImage, MENU_HIGHLIGHT_COLUMN, top,
                                             MENU_HIGHLIGHT_COLUMN + MENU_ITEM_WIDTH, top + MENU_ITEM_HEIGHT);
    }
    selection = ITEM_START;
    return true;
}

// Views first: they share menuImage's surface without owning it.
void TitleWin::OnDestroy() {
    for (Surface& view : itemViews) view.Release();
    menuImage.Release();
    titleImage.Release();
}

void TitleWin::OnPaint() {
    PAINTSTRUCT paint;
    // Nothing is drawn through this paint context. The pair is still needed because it validates
    // the update region; without it Windows would keep sending WM_PAINT.
    BeginPaint(&paint);
    EndPaint(&paint);
    RECT client;
    GetClientRect(&client);
    // The back buffer is laid out like the screen, so every position below is offset by the client
    // area's screen origin.
    ClientToScreen(&client);

    Surface& back = BackBuffer();
    // No colour key here: the opaque picture must cover whatever the back buffer still holds,
    // including the previous highlight.
    back.BltAt(client.left, client.top, titleImage, DDBLT_WAIT);
    for (int item = 0; item < ITEM_COUNT; ++item) {
        // With selection 1 the loop draws views 0, 4 and 2.
        const Surface& look = itemViews[item == selection ? item + ITEM_COUNT : item];
        back.BltAt(client.left + MENU_ITEM_X, client.top + MENU_FIRST_ITEM_Y + MENU_ITEM_SPACING * item, look,
                   DDBLT_WAIT | DDBLT_KEYSRC);
    }
    // The finished picture goes to the screen in one copy, so the menu is never seen half drawn.
    Primary().Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr);
}

void TitleWin::OnKeyDown(WPARAM key) {
    switch (key) {
        case VK_RETURN:
            // Each request replaces this screen: nothing may follow it.
            if (selection == ITEM_START) {
                RequestScreen(*this, SCREEN_GAME);
            } else if (selection == ITEM_HIGHSCORE) {
                RequestScreen(*this, SCREEN_HIGHSCORE);
            } else if (selection == ITEM_EXIT) {
                RequestScreen(*this, SCREEN_QUIT);
            }
            return;
        case VK_LEFT:
        case VK_UP:
            // One step back is written as two steps forward, since 0 - 1 would leave a remainder
            // of -1 in C++. Adding 2 modulo 3 takes 0 to 2, 1 to 0 and 2 to 1.
            MoveSelection(ITEM_COUNT - 1);
            return;
        case VK_RIGHT:
        case VK_DOWN:
            MoveSelection(1);
            return;
        default:
            return;
    }
}

// Keeps selection within 0 to 2 as long as step is not negative; OnPaint and OnKeyDown rely on
// that range.
void TitleWin::MoveSelection(int32_t step) {
    selection = (selection + step) % ITEM_COUNT;
    // FALSE skips the background erase, which OnPaint's full picture makes needless and which
    // could flicker.
    InvalidateRect(FALSE);
}
