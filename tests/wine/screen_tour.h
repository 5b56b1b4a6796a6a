// Takes one running copy of the game through the tour of its screens: types
// with the X test extension and photographs each point once the picture is at
// rest, so that two builds toured alike can be compared picture by picture.
#pragma once

#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/x_session.h"

#include <X11/X.h>

#include <string>
#include <vector>

namespace wine_check {

struct TourShot {
    std::string point;
    test_support::RgbImage picture;
};

struct TourResult {
    std::vector<TourShot> shots;
    bool jumped = false;  // the picture moved while Up was held
    int exitStatus = -1;  // -1 when the program did not end in time
    std::string failure;  // the first step that went wrong; empty when every step was seen
};

class ScreenTour {
public:
    ScreenTour(xvfb::XSession& x, test_support::ChildProcess& program) : x_(x), program_(program) {}

    TourResult Run();

private:
    bool FindGameWindow(std::string* failure);
    bool Capture(test_support::RgbImage* picture);
    // Waits for a picture that differs from the last one at rest (when `changes`),
    // then for it to hold still; records it as `point`.
    bool AtRest(const std::string& point, bool changes, TourResult* result);
    // Whether the picture moves away from `from` in time.
    bool Changes(const test_support::RgbImage& from);

    xvfb::XSession& x_;
    test_support::ChildProcess& program_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    test_support::RgbImage lastAtRest_;
};

}  // namespace wine_check
