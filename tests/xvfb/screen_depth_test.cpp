// The real-window build on X screens of each depth a player's display may
// have, with no window manager: 24 bits, 16 and 15 (fewer bits a channel)
// and 8 (palette indices: the game's palette in the window's colour map).
// In a window at scale 1 (the X server reading the screen itself where the
// visual stores pixels as the screen does), at scale 2 (the window's
// surface, or an X image of palette indices), and with the renderer asked
// for. The title and the play area must be the headless build's pictures on
// a screen of that depth, as the visual's bits show them.
#include "support/build_paths.h"
#include "support/child_process.h"
#include "support/png_image.h"
#include "xvfb/headless_pictures.h"
#include "xvfb/x_picture_wait.h"
#include "xvfb/x_session.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using test_support::RgbImage;

struct DepthRun {
    int depth;
    int scale;
    const char* present;  // CORVANEL_PRESENT, or null
    const char* line;     // what the game must say on stderr, or null: it says nothing of its picture
};

const DepthRun kRuns[] = {
    {24, 1, nullptr, nullptr},
    {24, 2, nullptr, nullptr},
    {16, 1, nullptr, nullptr},
    {16, 2, nullptr, nullptr},
    {15, 2, nullptr, nullptr},
    {8, 1, nullptr, nullptr},
    {8, 2, nullptr, nullptr},
    {24, 1, "renderer", nullptr},
    {24, 2, "renderer", nullptr},
    {8, 1, "renderer", "sdl: no SDL renderer draws on this display's 8-bit PseudoColor visual"},
};

void PrintTo(const DepthRun& run, std::ostream* out) {
    *out << run.depth << " bits, scale " << run.scale << (run.present ? std::string(", ") + run.present : "");
}

std::string RunName(const ::testing::TestParamInfo<DepthRun>& info) {
    std::string name = "Depth" + std::to_string(info.param.depth) + "Scale" + std::to_string(info.param.scale);
    if (info.param.present) name += std::string("_") + info.param.present;
    return name;
}

// Bits of red, green and blue on a direct-colour visual of `depth`; 8 each
// on one of palette indices, whose map holds whole 8-bit colours.
void ChannelBits(int depth, int bits[3]) {
    bits[0] = bits[1] = bits[2] = 8;
    if (depth == 16) bits[0] = 5, bits[1] = 6, bits[2] = 5;
    if (depth == 15) bits[0] = bits[1] = bits[2] = 5;
}

// `image` as a visual of `depth` shows it: each channel cut to the visual's
// bits, then widened as the capture widens them (xvfb/x_session.h).
RgbImage AsShownAt(RgbImage image, int depth) {
    int bits[3];
    ChannelBits(depth, bits);
    for (size_t i = 0; i < image.rgb.size(); ++i) {
        const int n = bits[i % 3];
        const unsigned value = image.rgb[i] >> (8 - n);
        unsigned wide = 0;
        int filled = 0;
        for (; filled < 8; filled += n) wide = (wide << n) | value;
        image.rgb[i] = static_cast<uint8_t>(wide >> (filled - 8));
    }
    return image;
}

std::string ReadFile(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

class ScreenDepth : public ::testing::TestWithParam<DepthRun> {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists("/usr/bin/Xvfb")) << "Xvfb is missing: install xvfb";
        const DepthRun& run = GetParam();
        name_ = "depth-" + RunName(::testing::TestParamInfo<DepthRun>(run, 0));
        std::string error;
        ASSERT_TRUE(x_.Start(1920, 1080, &error, xvfb::WindowManager::Absent, run.depth)) << error;
        const std::string shots = xvfb::ShotsFolder();
        std::filesystem::create_directories(shots);
        std::map<std::string, std::string> environment{{"DISPLAY", x_.DisplayName()},
                                                       {"CORVANEL_VIDEO", "sdl"},
                                                       {"XDG_CONFIG_HOME", shots + "/" + name_ + "-config"}};
        if (run.present) environment["CORVANEL_PRESENT"] = run.present;
        // The shell keeps what the game says on stderr for the test to read.
        ASSERT_TRUE(game_.Start({"/bin/sh", "-c", "exec \"$0\" --scale \"$2\" 2>\"$1\"", build_paths::kExe, Stderr(),
                                 std::to_string(run.scale)},
                                build_paths::kRunDir, environment, &error))
            << error;
        // With no window manager the keyboard follows the pointer.
        x_.MovePointer(320, 240);
    }

    std::string Stderr() const { return xvfb::ShotsFolder() + "/" + name_ + "-stderr.txt"; }

    // Waits until the screen's corner shows `expected`; the pixels that still differ.
    long WaitForPicture(const RgbImage& expected, const std::string& shot) {
        return xvfb::WaitForPicture(x_, expected, xvfb::ShotsFolder() + "/" + name_ + "-" + shot);
    }

    xvfb::XSession x_;
    test_support::ChildProcess game_;
    std::string name_;
};

TEST_P(ScreenDepth, ShowsTheHeadlessPicturesAsTheVisualDoes) {
    const DepthRun& run = GetParam();
    const std::string prefix = "ref-depth" + std::to_string(run.depth);
    xvfb::CaptureReferences("1920x1080x" + std::to_string(run.depth), prefix);
    const auto expected = [&](const std::string& picture) {
        return xvfb::Enlarged(AsShownAt(xvfb::Load(prefix + "-" + picture + ".png"), run.depth), run.scale);
    };
    EXPECT_EQ(WaitForPicture(expected("title-0"), "title.png"), 0) << "the title";
    x_.Tap(XK_Down);
    EXPECT_EQ(WaitForPicture(expected("title-1"), "title-1.png"), 0) << "Down moves the highlight";
    x_.Tap(XK_Up);
    x_.Tap(XK_Return);
    EXPECT_EQ(WaitForPicture(expected("play"), "play.png"), 0) << "the play area with the characters at rest";
    game_.Kill();
    const std::string said = ReadFile(Stderr());
    if (run.line) {
        EXPECT_NE(said.find(run.line), std::string::npos) << said;
    } else {
        EXPECT_EQ(said.find("sdl: "), std::string::npos) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(, ScreenDepth, ::testing::ValuesIn(kRuns), RunName);

}  // namespace
