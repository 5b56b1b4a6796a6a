// The headless host: no display and a virtual clock that jumps straight to
// the deadline of each wait. It has no events of its own; its input is a
// script, which user/host_input.h replays, so every run is the same.
#pragma once

#include "host/backend.h"

#include <memory>
#include <string>

namespace plat::host::headless {

class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(DisplayMode mode) : mode_(mode) {}

    const char* Name() const override { return "headless"; }
    bool OpenDisplay(std::string*) override { return true; }
    DisplayMode HostDisplayMode() override { return mode_; }
    uint64_t NowMs() override { return now_; }
    // Nothing ever arrives: the clock moves to the deadline.
    bool WaitEvent(uint64_t deadlineMs, HostEvent* event) override;
    void ShowTopLevel(const TopLevelWindow&) override {}
    void HideTopLevel(uintptr_t) override {}
    void Present(uintptr_t, const PixelView&, const RECT&, const ScreenChanges&) override { ++presents_; }
    // The text is on stderr already; there is nobody to click OK.
    void ShowMessageBox(const char*, const char*) override {}

    int Presents() const { return presents_; }

private:
    DisplayMode mode_;
    uint64_t now_ = 0;
    int presents_ = 0;
};

// The headless host as CORVANEL_SCREEN asks for it; null with the reason when
// the setting is wrong.
std::unique_ptr<Backend> CreateFromEnvironment(std::string* error);

}  // namespace plat::host::headless
