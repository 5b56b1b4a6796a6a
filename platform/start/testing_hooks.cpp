// The test hooks of <corvanel/platform_test.h>.
#include <corvanel/platform_test.h>

#include "core/diagnostics.h"
#include "core/failable_calls.h"
#include "core/unsupported.h"
#include "core/virtual_screen.h"
#include "host/backend.h"
#include "host/headless/headless_backend.h"
#include "session/input_script.h"
#include "start/host_start.h"
#include "user/keyboard.h"
#include "user/message_box.h"

#include <cstdio>
#include <cstdlib>

namespace plat::testing {
namespace {

// The sink, the reset and UnsupportedLinesSaid share this one list, built on first use; lines
// gather in it until the next ResetPlatform.
std::vector<std::string>& UnsupportedLines() {
    static std::vector<std::string> lines;
    return lines;
}

}  // namespace

void ResetPlatform(const std::string& script, const std::string& recordPath) {
    ResetAll();
    // Cleared after ResetAll, so a line said during the reset itself is not counted for the new
    // run.
    UnsupportedLines().clear();
    SetUnsupportedSink([](const std::string& line) { UnsupportedLines().push_back(line); });
    HostStart start;
    start.backend = std::make_unique<host::headless::HeadlessBackend>(host::DisplayMode{});
    // Emplaced even when the script text is empty: the parser writes through a pointer into the
    // optional, which must hold a value first.
    start.script.emplace();
    start.recordPath = recordPath;
    std::string error;
    if (!session::ParseInputScript(script, "<script>", &*start.script, &error)) {
        std::fprintf(stderr, "ResetPlatform: %s\n", error.c_str());
        std::abort();
    }
    StartHost(std::move(start));
}

void FailNthCall(const char* function, int nth) {
    // A name that no call carries would plan a failure that never comes.
    if (!IsFailableCall(function)) {
        std::fprintf(stderr, "FailNthCall: %s\n", UnknownCallReason(function).c_str());
        std::abort();
    }
    // The qualified name is needed: a plain FailNthCall would find this function again and recurse
    // without end.
    plat::FailNthCall(function, nth);
}

LiveObjects CountLiveObjects() {
    LiveObjects live;
    live.windows = LiveCount(LiveKind::Window);
    live.windowClasses = LiveCount(LiveKind::WindowClass);
    live.deviceContexts = LiveCount(LiveKind::DeviceContext);
    live.gdiObjects = LiveCount(LiveKind::GdiObject);
    live.directDrawObjects = LiveCount(LiveKind::DirectDrawObject);
    live.timers = LiveCount(LiveKind::Timer);
    return live;
}

bool SetScreenMode(int width, int height, int bitsPerPixel) {
    return VirtualScreen::Get().SetMode(width, height, bitsPerPixel);
}

std::vector<std::pair<std::string, std::string>> MessageBoxesShown() { return user::MessageBoxesShown(); }

// Returns a copy, so a list a test keeps survives the clearing in the next ResetPlatform.
std::vector<std::string> UnsupportedLinesSaid() { return UnsupportedLines(); }

// Writes the held-key table directly: GetAsyncKeyState sees the change at once, but no key message
// is queued. Codes outside 0 to 255 are ignored, so 256 changes nothing.
void SetKeyState(int virtualKey, bool down) { user::KeyboardState::Get().Set(virtualKey, down); }

unsigned long long HeadlessNowMs() { return host::Host().NowMs(); }

}  // namespace plat::testing
