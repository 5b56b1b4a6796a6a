// corvanel.exe under Wine against the Linux build: the same tour of the
// screens, each in its own X server of the same size and depth, must show the
// same pictures at every point, pixel for pixel outside the text of the
// message screens, and both must end with status 0.
// GoogleTest first: Xlib's None and Bool macros would break its headers.
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/png_image.h"
#include "wine/screen_tour.h"
#include "xvfb/x_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>

namespace {

using test_support::RgbImage;
using wine_check::TourResult;

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

// Left and top are inside the box, right and bottom just outside it, so {0, 0, 128, 24} holds x
// from 0 to 127 and y from 0 to 23.
struct Box {
    int left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The one line the high-score screen writes at its top-left corner: the two
// systems draw it in different fonts (about 75 x 16 pixels in either).
constexpr Box kTextLine{0, 0, 128, 24};
// No x is both at least 0 and below 0, so this mask leaves no pixel out. The test also reads its
// zero right edge as "no mask".
constexpr Box kNothing{0, 0, 0, 0};

// The bounds mean something only when pixels were compared one by one: they stay all zero for
// equal pictures and for pictures of different sizes.
struct Difference {
    long pixels = 0;
    Box bounds{};
};

Difference Compare(const RgbImage& a, const RgbImage& b, const Box& mask) {
    Difference result;
    // Pictures of different sizes cannot be matched pixel by pixel: the area of the larger counts
    // as differing, and the mask plays no part.
    if (a.width != b.width || a.height != b.height) {
        result.pixels = std::max(static_cast<long>(a.width) * a.height, static_cast<long>(b.width) * b.height);
        return result;
    }
    Box& box = result.bounds;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (mask.Holds(x, y) || a.At(x, y) == b.At(x, y)) continue;
            // The first differing pixel has to start the box, since the minimum with the initial
            // zeros would pin left and top to 0. Later ones stretch it: (5, 7) gives {5, 7, 6, 8},
            // and (3, 9) after it gives {3, 7, 6, 10}.
            box = result.pixels++ ? Box{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                                        std::max(box.bottom, y + 1)}
                                  : Box{x, y, x + 1, y + 1};
        }
    }
    return result;
}

// An unset variable reads as empty, because a std::string must not be built from a null pointer;
// SetUp rejects both alike.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

class WineTour : public ::testing::Test {
protected:
    void SetUp() override {
        windowsRunDir_ = Environment("CORVANEL_WINDOWS_RUN_DIR");
        prefix_ = Environment("CORVANEL_WINEPREFIX");
        shots_ = Environment("CORVANEL_WINE_SHOTS");
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no tour starts
        // with an empty path.
        ASSERT_FALSE(windowsRunDir_.empty() || prefix_.empty() || shots_.empty())
            << "run this from ctest in the Windows build, which sets CORVANEL_WINDOWS_RUN_DIR, "
               "CORVANEL_WINEPREFIX and CORVANEL_WINE_SHOTS";
        ASSERT_TRUE(std::filesystem::exists(windowsRunDir_ + "/corvanel.exe")) << windowsRunDir_;
        std::filesystem::create_directories(shots_);
    }

    // Starts the program in a fresh X server and tours it.
    TourResult Tour(const std::vector<std::string>& argv, const std::string& directory,
                    std::map<std::string, std::string> environment) {
        // Declared before the program, so destroyed after it: the session object outlives the
        // process object that uses its display.
        xvfb::XSession x;
        std::string error;
        TourResult result;
        if (!x.Start(kScreenWidth, kScreenHeight, &error)) {
            result.failure = error;
            return result;
        }
        // The map is this function's own copy, and the display name is known only once the server
        // has started.
        environment["DISPLAY"] = x.DisplayName();
        test_support::ChildProcess program;
        if (!program.Start(argv, directory, environment, &error)) {
            result.failure = error;
            return result;
        }
        // Run returns early when a step fails, perhaps with the program still running, hence the
        // Kill. The exit status is already in the result by then.
        result = wine_check::ScreenTour(x, program).Run();
        program.Kill();
        return result;
    }

    // A failed tour is saved too: when a picture does not settle, the tour still records the last
    // one seen as its final shot.
    void Save(const TourResult& tour, const std::string& build) {
        for (const auto& shot : tour.shots)
            test_support::WritePng(shots_ + "/" + build + "-" + shot.point + ".png", shot.picture);
    }

    std::string windowsRunDir_, prefix_, shots_;
};

TEST_F(WineTour, SamePicturesAtEveryPointAndStatusZero) {
    const TourResult linuxTour =
        Tour({CORVANEL_EXE}, CORVANEL_RUN_DIR, {{"CORVANEL_VIDEO", "sdl"}, {"CORVANEL_SCALE", "1"}});
    Save(linuxTour, "linux");
    const TourResult wineTour =
        Tour({CORVANEL_WINE_RUN, "corvanel.exe"}, windowsRunDir_, {{"CORVANEL_WINEPREFIX", prefix_}});
    Save(wineTour, "wine");

    // These checks do not stop the test, so the table below is written even after a tour that
    // broke off.
    EXPECT_EQ(linuxTour.failure, "") << "the Linux build's tour stopped";
    EXPECT_EQ(wineTour.failure, "") << "the tour under Wine stopped";
    EXPECT_EQ(linuxTour.exitStatus, 0) << "Linux build's exit status";
    EXPECT_EQ(wineTour.exitStatus, 0) << "exit status under Wine";
    EXPECT_TRUE(linuxTour.jumped) << "holding Up did not move the characters on Linux";
    EXPECT_TRUE(wineTour.jumped) << "holding Up did not move the characters under Wine";

    // The table goes to the log and beside the shots, for the scripts to show.
    std::ofstream table(shots_ + "/differences.txt");
    auto line = [&table](const std::string& text) {
        std::printf("%s\n", text.c_str());
        table << text << "\n";
    };
    // The heading "differing pixels" is exactly 16 characters, the width of the number column; the
    // width must be set again for each item, as the stream drops it after use.
    auto row = [](const std::string& point, const std::string& pixels) {
        std::ostringstream text;
        text << std::left << std::setw(24) << point << std::right << std::setw(16) << pixels;
        return text.str();
    };
    auto where = [](const Box& box) {
        return "(" + std::to_string(box.left) + ", " + std::to_string(box.top) + ", " + std::to_string(box.right) +
               ", " + std::to_string(box.bottom) + ")";
    };
    line(row("point", "differing pixels") + "  where (left, top, right, bottom)");
    // If one tour stopped early, the points both reached are still compared; the missing ones show
    // up through the failure texts checked above.
    const size_t points = std::min(linuxTour.shots.size(), wineTour.shots.size());
    for (size_t i = 0; i < points; ++i) {
        const std::string& point = linuxTour.shots[i].point;
        ASSERT_EQ(point, wineTour.shots[i].point);
        const Box mask = point == "highscore" ? kTextLine : kNothing;
        const Difference difference = Compare(linuxTour.shots[i].picture, wineTour.shots[i].picture, mask);
        std::string text = row(point, std::to_string(difference.pixels));
        if (difference.pixels) text += "  " + where(difference.bounds);
        if (mask.right) {
            // The unmasked count less the masked one is what differs inside the text line: 900 in
            // all and 20 outside leave 880. With different sizes both counts are equal and this is
            // 0.
            const long inside =
                Compare(linuxTour.shots[i].picture, wineTour.shots[i].picture, kNothing).pixels - difference.pixels;
            text += "  outside the text line " + where(mask) + ", " + std::to_string(inside) + " inside it";
        }
        line(text);
        EXPECT_EQ(difference.pixels, 0) << point << ": see " << shots_ << "/{linux,wine}-" << point << ".png";
    }
    line("shots in " + shots_);
}

}  // namespace
