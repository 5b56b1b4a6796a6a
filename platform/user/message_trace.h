// The names of messages and the trace's "msg" line per delivered message.
#pragma once

#include <windows.h>

#include <string>

namespace plat::user {

std::string MessageName(UINT message);

// "msg hwnd=H NAME w=W l=L": a delivery, not a call, so no test can fail it.
void TraceMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace plat::user
