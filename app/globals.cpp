// The program's two global objects. They are defined together, g_app first,
// because C++ leaves the construction order across translation units open and
// the display must be destroyed before the application object at exit.
#include "app/game_app.h"
#include "display/display.h"

GameApp g_app;
Display g_display;
