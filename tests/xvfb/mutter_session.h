// A private mutter, GNOME's compositor, on its headless backend as an
// ordinary user, for end-to-end tests of the real-window build: with its own
// session bus, PipeWire and session manager (wireplumber, which links a
// screen cast to its reader), all in a folder of its own. Typed into and
// looked at through mutter's own remote-desktop and screen-cast interfaces
// (the mutter_remote helper).
#pragma once

#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/compositor_home.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace xvfb {

class MutterSession {
public:
    MutterSession() = default;
    MutterSession(const MutterSession&) = delete;
    MutterSession& operator=(const MutterSession&) = delete;
    ~MutterSession();

    // A virtual monitor of `width` x `height` pixels at the whole `scale`
    // (one mutter offers it: 1 to 3). Returns once its picture can be read
    // back; false with the failing program's own words when it cannot.
    bool Start(int width, int height, int scale, std::string* error);
    std::vector<std::string> AsUser(std::vector<std::string> argv) const { return home_.AsUser(std::move(argv)); }
    std::map<std::string, std::string> Environment() const;
    const std::string& Home() const { return home_.Path(); }
    // A copy of `path` the session's user can read; its path.
    std::string Staged(const std::string& path) { return home_.Staged(path); }
    // The whole monitor, in its own pixels, as mutter composes it.
    bool Capture(test_support::RgbImage* image);
    // Evdev key codes, in order: "+56" held, "-56" let go, "87" tapped;
    // typed on the session's keyboard, there from the start as a player's is.
    bool Keys(const std::vector<std::string>& keys);
    // mutter goes away at once, as when it crashes; its helpers stay.
    void Kill() { mutter_.Kill(); }

private:
    bool StartDaemon(test_support::ChildProcess* daemon, const std::string& name, std::vector<std::string> argv,
                     std::string* error);
    bool StartKeyboard(std::string* error);
    bool Remote(const std::vector<std::string>& arguments, std::string* said);
    // A line from the keyboard's helper within `timeoutMs`; false without one.
    bool Answer(std::string* line, int timeoutMs);
    CompositorHome home_;  // outlives the session's processes
    test_support::ChildProcess bus_, pipewire_, wireplumber_, mutter_, keyboard_;
    int keyboardSocket_ = -1;  // the session's end: keys lines out, answers in
};

}  // namespace xvfb
