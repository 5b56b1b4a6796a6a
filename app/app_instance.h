// All the window framework takes from the application: the instance handle
// that classes are registered, windows created and icon 101 loaded with.
// Kept apart from game_app.h so the framework sees neither the frame nor the
// screens.
#pragma once

#include <windows.h>

// GetApp()->GetInstance().
HINSTANCE GetAppInstance();
