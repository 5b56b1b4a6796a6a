// A private Wayland compositor (sway on its headless backend, no X server)
// for end-to-end tests of the real-window build: started as an ordinary
// user, typed into with wtype, looked at with grim, its windows read from
// sway's tree.
#pragma once

#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/compositor_home.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace xvfb {

// A window's content on the output.
struct Place {
    int x = 0, y = 0, width = 0, height = 0;
};

class WaylandSession {
public:
    WaylandSession() = default;
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;
    ~WaylandSession();

    // Returns once the compositor takes clients; false with sway's own words
    // when it cannot start.
    bool Start(std::string* error);
    // What a client of the session needs: the session's user (a command
    // prefix when the test runs as root) and environment, with no X display.
    std::vector<std::string> AsUser(std::vector<std::string> argv) const { return home_.AsUser(std::move(argv)); }
    std::map<std::string, std::string> Environment() const;
    // A folder the session's user may write in.
    const std::string& Home() const { return home_.Path(); }
    // A copy of `path` (a file or a folder) the session's user can read; its path.
    std::string Staged(const std::string& path) { return home_.Staged(path); }

    // The content of the window of `appId` in sway's tree; false when there is none.
    bool FindWindow(const std::string& appId, Place* place);
    // In the output's own pixels at `scale` (grim's own choice, the largest
    // whole output scale, would resample a fractional one).
    void SetCaptureScale(const std::string& scale) { captureScale_ = scale; }
    bool Capture(test_support::RgbImage* image);
    // Part of the output, in its logical units; quicker than the whole.
    bool CaptureArea(const Place& area, test_support::RgbImage* image);
    bool TapKey(const std::string& key);  // a name wtype knows: Return, Down...
    // wtype with these arguments: keys held (-P Up -s 150 -p Up), modifiers (-M alt ...).
    bool Type(const std::vector<std::string>& arguments);
    bool Close(const std::string& appId);  // as the compositor's kill binding does
    // A command to sway: "output HEADLESS-1 scale 2", "for_window [...] floating enable".
    bool Command(const std::string& command);
    // Gives the seat a keyboard again. Call before starting a client once
    // wtype has typed: the seat is then left with none (see AddKeyboard).
    bool RenewKeyboard(std::string* error);
    // The compositor goes away at once, as when it crashes.
    void KillCompositor() { sway_.Kill(); }

private:
    bool Run(const std::vector<std::string>& argv, std::string* output);
    bool AddKeyboard(std::string* error);
    CompositorHome home_;  // outlives sway_ and keyboard_
    test_support::ChildProcess sway_, keyboard_;
    std::string captureScale_ = "1";
    std::string socket_, ipc_;  // names in the runtime folder
};

}  // namespace xvfb
