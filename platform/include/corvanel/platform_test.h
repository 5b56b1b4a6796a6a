// Test hooks of Corvanel's platform layer on Linux. Tests and black-box tools
// use these; game code never does.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace plat::testing {

// Drops every window, class, timer, queued message, context and GDI object and
// starts a fresh headless host that runs `script` (the CORVANEL_INPUT format),
// recording its input to `recordPath` as CORVANEL_RECORD would, unless empty.
// DirectDraw objects are left to whoever holds references to them.
void ResetPlatform(const std::string& script = "", const std::string& recordPath = "");

// Makes the N-th call (counting from now) of the named function fail. A name
// no failable call carries stops the program with the nearest ones.
void FailNthCall(const char* function, int nth);

struct LiveObjects {
    int windows = 0;
    int windowClasses = 0;
    int deviceContexts = 0;
    int gdiObjects = 0;
    int directDrawObjects = 0;
    int timers = 0;
};
LiveObjects CountLiveObjects();

// Changes the virtual screen's mode, as a host desktop setting would.
bool SetScreenMode(int width, int height, int bitsPerPixel);

// Message boxes shown so far: (caption, text).
std::vector<std::pair<std::string, std::string>> MessageBoxesShown();

// The lines the layer said since the last ResetPlatform about calls it met
// and does not support ("IDirectDrawSurface::Blt: stretching: not supported"),
// each the first time it was met. After a ResetPlatform they come here
// instead of stderr.
std::vector<std::string> UnsupportedLinesSaid();

// Holds a key down or lets it go, as the keyboard would: GetAsyncKeyState
// sees it at once; no key message is queued.
void SetKeyState(int virtualKey, bool down);

// The headless clock, in milliseconds.
unsigned long long HeadlessNowMs();

// A game controller with no hardware behind it, for the real-window backend:
// the backend sees it plugged in, pressed and unplugged as it would a real
// one. These may be called from another thread while the program runs.
enum class PadInput { A, B, Back, Start, DpadUp, DpadDown, DpadLeft, DpadRight };
// Plugs one in; its number, or -1 with the reason on stderr.
int PlugVirtualPad();
void PressVirtualPad(int pad, PadInput input, bool down);
// Moves the left stick, -32768 to 32767 on each axis (positive: right, down).
void MoveVirtualPadStick(int pad, int x, int y);
void UnplugVirtualPad(int pad);

}  // namespace plat::testing
