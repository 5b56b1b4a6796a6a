// RequestScreen: the frame is the parent of every screen.
#include "screens/screen_request.h"

#include "app/game_app_win.h"

void RequestScreen(BaseWin& screen, ScreenId code) {
    GameAppWin* frame = static_cast<GameAppWin*>(screen.GetParentWin());
    if (frame != nullptr) frame->ChangeScreen(code);
}
