// A private kwin (KDE's compositor) on its virtual backend as an ordinary
// user, for end-to-end tests of the real-window build: its own D-Bus session
// bus, over which its pixels are read back (ScreenShot2) and windows closed
// (a KWin script); keys typed through its fake-input protocol (kwin_keys).
#pragma once

#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/compositor_home.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace xvfb {

class KwinSession {
public:
    KwinSession() = default;
    KwinSession(const KwinSession&) = delete;
    KwinSession& operator=(const KwinSession&) = delete;
    ~KwinSession();

    // An output of `width` x `height` pixels at the whole `scale` (its
    // logical size is the pixels over the scale). Returns once it takes
    // clients; false with kwin's own words when it cannot.
    bool Start(int width, int height, int scale, std::string* error);
    std::vector<std::string> AsUser(std::vector<std::string> argv) const { return home_.AsUser(std::move(argv)); }
    std::map<std::string, std::string> Environment() const;
    const std::string& Home() const { return home_.Path(); }
    // A copy of `path` (a file or a folder) the session's user can read; its path.
    std::string Staged(const std::string& path) { return home_.Staged(path); }
    // The whole output, in its own pixels.
    bool Capture(test_support::RgbImage* image);
    // kwin_keys with these arguments, wtype's: -k Return, -M alt -k Return -m alt...
    bool Type(const std::vector<std::string>& arguments);
    bool TapKey(const std::string& key) { return Type({"-k", key}); }
    // Closes the active window, as its close button would.
    bool CloseActiveWindow();
    // The compositor goes away at once, as when it crashes.
    void Kill() { kwin_.Kill(); }

private:
    bool Run(const std::vector<std::string>& argv);
    // The session's own programs: copies of kwin and its helpers.
    std::string Tools() const { return home_.Path() + "/bin"; }
    CompositorHome home_;  // outlives bus_ and kwin_
    test_support::ChildProcess bus_, kwin_;
};

}  // namespace xvfb
