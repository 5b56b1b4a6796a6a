#include "wine/screen_tour.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <thread>

namespace wine_check {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Wine needs a few seconds to start a program in a fresh X server.
constexpr milliseconds kWindowTimeout{30000};
constexpr milliseconds kPictureTimeout{15000};
// Twelve ticks of the play screen's timer: anything still moving shows within it.
constexpr milliseconds kStillFor{400};
constexpr milliseconds kPollEvery{40};
// Five ticks: the characters poll the keys once a tick. A jump lasts sixteen
// ticks, about half a second; a machine under load could pause the picture
// mid-air for longer than kStillFor, so the tour first waits out the jump.
constexpr milliseconds kJumpHold{160};
constexpr milliseconds kJumpLasts{600};

void Sleep(milliseconds duration) { std::this_thread::sleep_for(duration); }

bool Same(const test_support::RgbImage& a, const test_support::RgbImage& b) {
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

}  // namespace

bool ScreenTour::FindGameWindow(std::string* failure) {
    Display* display = XOpenDisplay(x_.DisplayName().c_str());
    if (!display) {
        *failure = "cannot open the X display " + x_.DisplayName();
        return false;
    }
    Window window = 0;
    const auto deadline = Clock::now() + kWindowTimeout;
    XWindowAttributes attributes{};
    while (Clock::now() < deadline && program_.Running()) {
        window = x_.FindWindow("Corvanel");
        if (window && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) break;
        window = 0;
        Sleep(milliseconds(100));
    }
    if (window) {
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left_, &top_, &child);
        width_ = attributes.width;
        height_ = attributes.height;
    }
    XCloseDisplay(display);
    if (!window) {
        *failure = program_.Running() ? "no window titled Corvanel appeared"
                                      : "the program ended with status " + std::to_string(program_.Wait(0)) +
                                            " before showing a window";
        return false;
    }
    return true;
}

bool ScreenTour::Capture(test_support::RgbImage* picture) { return x_.Capture(left_, top_, width_, height_, picture); }

bool ScreenTour::AtRest(const std::string& point, bool changes, TourResult* result) {
    const auto deadline = Clock::now() + kPictureTimeout;
    test_support::RgbImage seen, still;
    bool changed = !changes;
    auto stillSince = Clock::now();
    while (Clock::now() < deadline) {
        if (!Capture(&seen)) break;
        if (!changed) {
            changed = !Same(seen, lastAtRest_);
            still = seen;
            stillSince = Clock::now();
        } else if (!Same(seen, still)) {
            still = seen;
            stillSince = Clock::now();
        } else if (Clock::now() - stillSince >= kStillFor) {
            result->shots.push_back({point, still});
            lastAtRest_ = still;
            return true;
        }
        Sleep(kPollEvery);
    }
    result->shots.push_back({point, seen});
    result->failure = point + ": " + (changed ? "the picture never came to rest" : "the picture never changed");
    return false;
}

bool ScreenTour::Changes(const test_support::RgbImage& from) {
    const auto deadline = Clock::now() + kPictureTimeout;
    test_support::RgbImage seen;
    while (Clock::now() < deadline) {
        if (!Capture(&seen)) return false;
        if (!Same(seen, from)) return true;
        Sleep(kPollEvery);
    }
    return false;
}

TourResult ScreenTour::Run() {
    TourResult result;
    if (!FindGameWindow(&result.failure)) return result;
    // With no window manager the keyboard focus follows the pointer.
    x_.MovePointer(left_ + width_ / 2, top_ + height_ / 2);

    struct Step {
        KeySym key;  // NoSymbol: none
        const char* point;
    };
    const Step opening[] = {
        {NoSymbol, "title-0"},
        {XK_Down, "title-1"},
        {XK_Up, "title-0-again"},
        {XK_Return, "play"},
    };
    for (const Step& step : opening) {
        if (step.key != NoSymbol) x_.Tap(step.key);
        if (!AtRest(step.point, step.key != NoSymbol, &result)) return result;
    }

    // Up stays down until the characters are seen to rise, and no longer.
    x_.Press(XK_Up);
    Sleep(kJumpHold);
    result.jumped = Changes(lastAtRest_);
    x_.Release(XK_Up);
    Sleep(kJumpLasts);
    if (!AtRest("play-landed", false, &result)) return result;

    const Step closing[] = {
        {XK_Escape, "title-after-play"},      {XK_Down, "title-1-again"},     {XK_Return, "highscore"},
        {XK_Escape, "title-after-highscore"}, {XK_Down, "title-1-once-more"}, {XK_Down, "title-2"},
    };
    for (const Step& step : closing) {
        x_.Tap(step.key);
        if (!AtRest(step.point, true, &result)) return result;
    }
    x_.Tap(XK_Return);
    result.exitStatus = program_.Wait(static_cast<int>(kPictureTimeout.count()));
    if (result.exitStatus == -1) result.failure = "the exit item did not end the program";
    return result;
}

}  // namespace wine_check
