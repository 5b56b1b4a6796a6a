#include "xvfb/x_picture_wait.h"

#include <chrono>
#include <functional>
#include <thread>

namespace xvfb {
namespace {

using test_support::RgbImage;

// Looks at the corner the size of `reference` every `everyMs` until `done`
// holds for the pixels that differ from it, or the deadline passes.
long WaitForCorner(XSession& x, const RgbImage& reference, const std::function<bool(long)>& done, int everyMs,
                   int timeoutMs, const std::string& shot) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    RgbImage seen;
    long differing = -1;
    do {
        if (x.Capture(0, 0, reference.width, reference.height, &seen)) {
            differing = test_support::CountDifferingPixels(seen, reference);
        }
        if (done(differing)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
    } while (std::chrono::steady_clock::now() < deadline);
    test_support::WritePng(shot, seen);
    return differing;
}

}  // namespace

long WaitForPicture(XSession& x, const RgbImage& expected, const std::string& shot, int timeoutMs) {
    return WaitForCorner(
        x, expected, [](long differing) { return differing == 0; }, 50, timeoutMs, shot);
}

long WaitForChange(XSession& x, const RgbImage& from, long pixels, const std::string& shot, int timeoutMs) {
    return WaitForCorner(
        x, from, [pixels](long differing) { return differing > pixels; }, 20, timeoutMs, shot);
}

}  // namespace xvfb
