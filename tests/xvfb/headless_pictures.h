// The headless build's pictures, the references of the real-window tests,
// and how a window shows them: enlarged by a whole number and placed.
#pragma once

#include "support/png_image.h"

#include <string>

namespace xvfb {

// The folder the pictures of these tests go to.
const std::string& ShotsFolder();
// A picture of that folder.
test_support::RgbImage Load(const std::string& name);
// Runs the game headless on `script` (on a screen of `screen`, as
// CORVANEL_SCREEN writes it, when given); its exit status.
int RunHeadless(const std::string& script, const std::string& screen = "");
// The headless pictures of the tour: ref-title-0.png (the title, item 0
// highlighted), ref-title-1.png (item 1), ref-play.png (play at rest); on a
// screen of `screen` when given, named with `prefix` instead of "ref".
void CaptureReferences(const std::string& screen = "", const std::string& prefix = "ref");
// Each pixel as a square of `scale` pixels.
test_support::RgbImage Enlarged(const test_support::RgbImage& image, int scale);
// The picture as full screen shows it on a `width` x `height` screen: at the
// largest whole scale that fits, centred on black.
test_support::RgbImage FullScreen(const test_support::RgbImage& picture, int width, int height);

}  // namespace xvfb
