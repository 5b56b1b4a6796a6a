// The browser backend (Emscripten): the frame window as a canvas in the page,
// the page's keyboard, the browser's clock.
//
// WAITING: the program blocks in GetMessageA as on Windows; a wait here hands
// the browser its turn (Asyncify) until a key arrives or the deadline passes.
// PICTURE: the canvas holds the window at one pixel per pixel; the page
// scales it by the largest whole number that fits (page.js), sharp. Only
// the rows that changed go across (core/virtual_screen.h says what changed).
// KEYS: arrows, Enter, Escape, Space, letters and digits while the canvas has
// the focus; the page keeps them (no scrolling). Leaving the tab or the
// window loses the focus: every held key goes up.
// MESSAGE BOXES: a dialog in the page; the program waits until it is closed.
#pragma once

#include "host/backend.h"

#include <memory>
#include <string>

namespace plat::host::web {

// Null, with the reason, when the page has no canvas for the game.
std::unique_ptr<Backend> CreateFromPage(std::string* error);

}  // namespace plat::host::web
