// The headless host: no display, a virtual clock that jumps to whatever is
// due next, and keyboard input from a script. Every run is the same.
#pragma once

#include "host/backend.h"
#include "host/headless/input_script.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat::host::headless {

class HeadlessBackend final : public Backend {
public:
    // Auto-repeat of a held key, as a keyboard does it.
    static constexpr uint64_t kRepeatDelayMs = 500;
    static constexpr uint64_t kRepeatIntervalMs = 33;
    // After the script, a close; while the program keeps waiting, again this
    // often at this interval, and then the run is stopped with exit status 3.
    static constexpr int kClosesAfterScript = 5;
    static constexpr uint64_t kCloseIntervalMs = 1000;

    HeadlessBackend(DisplayMode mode, std::vector<ScriptEvent> script);

    const char* Name() const override { return "headless"; }
    bool OpenDisplay(std::string*) override { return true; }
    DisplayMode HostDisplayMode() override { return mode_; }
    uint64_t NowMs() override { return now_; }
    bool WaitEvent(uint64_t deadlineMs, HostEvent* event) override;
    void ShowTopLevel(const TopLevelWindow&) override {}
    void HideTopLevel(uintptr_t) override {}
    void Present(uintptr_t, const PixelView&, const RECT&, const RECT&) override { ++presents_; }
    // The text is on stderr already; there is nobody to click OK.
    void ShowMessageBox(const char*, const char*) override {}

    int Presents() const { return presents_; }

private:
    enum class Source { Script, Repeat, Close };
    // What comes next and when; there is always something: the closes after the script.
    Source NextSource(uint64_t* time) const;

    DisplayMode mode_;
    std::vector<ScriptEvent> script_;
    size_t next_ = 0;
    uint64_t now_ = 0;
    int repeatingKey_ = 0;
    uint64_t nextRepeat_ = 0;
    int closesDelivered_ = 0;
    uint64_t nextClose_ = 0;
    int presents_ = 0;
};

// The headless host as the environment asks for it: CORVANEL_SCREEN and
// CORVANEL_INPUT. Null with the reason when either is wrong.
std::unique_ptr<Backend> CreateFromEnvironment(std::string* error);

}  // namespace plat::host::headless
