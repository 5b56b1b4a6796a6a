// The application object: registers the window classes, creates the frame
// window and runs the message loop.
#pragma once

#include <windows.h>

#include "app/game_app_win.h"

class GameApp {
public:
    GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;
    virtual ~GameApp();

    int Run(HINSTANCE instanceHandle, HINSTANCE previousInstance, LPSTR commandLineText, int showCommandValue);
    bool InitInstance();
    bool RegisterClasses();
    int MessageLoop();

    HINSTANCE GetInstance() const { return instance; }
    GameAppWin& GetMainWin() { return mainWin; }

private:
    HINSTANCE instance;
    LPSTR commandLine;
    int showCommand;
    GameAppWin mainWin;
};

extern GameApp g_app;

GameApp* GetApp();
