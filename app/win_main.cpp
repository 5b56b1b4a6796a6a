// The program's entry point: everything happens inside g_app.Run.
#include <windows.h>

#include "app/game_app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
    return g_app.Run(instance, previousInstance, commandLine, showCommand);
}
