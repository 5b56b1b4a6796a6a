// GameApp: start-up, the message loop and shut-down of the program.
#include "app/game_app.h"

#include "app/app_instance.h"
#include "app/game_size.h"
#include "screens/game_clear_win.h"
#include "screens/game_over_win.h"
#include "screens/game_win.h"
#include "screens/high_score_win.h"
#include "screens/title_win.h"

// Run stores the instance handle before anything else, because class registration and window
// creation read it back through GetAppInstance. InitInstance then registers the classes and
// creates the frame, whose WM_CREATE already opens the title screen, so the screen classes must be
// registered by then. Messages are dispatched until WM_QUIT arrives, and the frame is destroyed
// after that.
GameApp::GameApp() : instance(nullptr), commandLine(nullptr), showCommand(0) {}

GameApp::~GameApp() = default;

int GameApp::Run(HINSTANCE instanceHandle, HINSTANCE /*previousInstance*/, LPSTR commandLineText,
                 int showCommandValue) {
    instance = instanceHandle;
    commandLine = commandLineText;
    showCommand = showCommandValue;
    if (!InitInstance()) return -1;
    const int exitCode = MessageLoop();
    mainWin.Destroy();
    return exitCode;
}

bool GameApp::InitInstance() {
    if (!RegisterClasses()) return false;
    if (!mainWin.Create(0, "Corvanel", WS_POPUP | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT, GAME_WIDTH, GAME_HEIGHT,
                        nullptr, nullptr)) {
        return false;
    }
    mainWin.ShowWindow(showCommand);
    mainWin.UpdateWindow();
    return true;
}

bool GameApp::RegisterClasses() {
    using RegisterFunction = bool (*)();
    static constexpr RegisterFunction CLASSES_IN_ORDER[] = {
        GameAppWin::Register,   TitleWin::Register,    GameWin::Register,
        GameClearWin::Register, GameOverWin::Register, HighScoreWin::Register,
    };
    for (RegisterFunction registerClass : CLASSES_IN_ORDER) {
        // The first failure ends the loop, and Run returns -1 before a window has been created.
        if (!registerClass()) return false;
    }
    return true;
}

int GameApp::MessageLoop() {
    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) != 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    // WM_QUIT carries the value given to PostQuitMessage in wParam, so closing the frame, which
    // posts 0, makes Run return 0.
    return static_cast<int>(msg.wParam);
}

GameApp* GetApp() { return &g_app; }

HINSTANCE GetAppInstance() { return GetApp()->GetInstance(); }
