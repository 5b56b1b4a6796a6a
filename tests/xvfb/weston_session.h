// A private weston, the reference compositor, on its headless backend as an
// ordinary user, for end-to-end tests of the real-window build: no seat
// (the headless backend has no input devices), its own pixels read back
// through its screenshooter, which --debug offers to clients.
#pragma once

#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/compositor_home.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace xvfb {

class WestonSession {
public:
    WestonSession() = default;
    WestonSession(const WestonSession&) = delete;
    WestonSession& operator=(const WestonSession&) = delete;
    ~WestonSession();

    // An output of `width` x `height` pixels at the whole `scale`. Returns
    // once it takes clients; false with weston's own words when it cannot.
    bool Start(int width, int height, int scale, std::string* error);
    std::vector<std::string> AsUser(std::vector<std::string> argv) const { return home_.AsUser(std::move(argv)); }
    std::map<std::string, std::string> Environment() const;
    const std::string& Home() const { return home_.Path(); }
    // A copy of `path` the session's user can read; its path.
    std::string Staged(const std::string& path) { return home_.Staged(path); }
    // The whole output, in its own pixels.
    bool Capture(test_support::RgbImage* image);
    // The compositor goes away at once, as when it crashes.
    void Kill() { weston_.Kill(); }

private:
    CompositorHome home_;  // outlives weston_
    test_support::ChildProcess weston_;
};

// The fewest pixels by which `shown` differs from `expected` wherever a
// picture whose top row starts as `expected`'s does lies in it; -1 when
// none does.
long BestMatch(const test_support::RgbImage& shown, const test_support::RgbImage& expected);

}  // namespace xvfb
