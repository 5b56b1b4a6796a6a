// Waiting for the top-left corner of a private X server's screen (where a
// window with no window manager, or at the screen's origin, shows the game)
// to show a picture or to leave one, looking again and again until a
// deadline: the game draws when it will, and a loaded machine is slow.
#pragma once

#include "support/png_image.h"
#include "xvfb/x_session.h"

#include <string>

namespace xvfb {

// Waits until the corner shows `expected`. The pixels that still differ
// (-1: the screen could not be read); the last look is written to `shot`.
long WaitForPicture(XSession& x, const test_support::RgbImage& expected, const std::string& shot,
                    int timeoutMs = 10000);

// Waits until the corner differs from `from` in more than `pixels` pixels.
// How many differ then, or at the deadline; the last look is written to `shot`.
long WaitForChange(XSession& x, const test_support::RgbImage& from, long pixels, const std::string& shot,
                   int timeoutMs = 10000);

}  // namespace xvfb
