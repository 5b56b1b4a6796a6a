/*
 * Produces the expected pictures that window tests compare with captured pixels. A scripted
 * headless run of the game writes PNGs into a shared folder, from which they are loaded by name
 * and then enlarged or centred on black in memory. The capture has to run before a load, since
 * loading only reads what is already in the folder.
 */
#include "xvfb/headless_pictures.h"

#include "support/build_paths.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace xvfb {

using test_support::RgbImage;

const std::string& ShotsFolder() {
    static const std::string folder = std::string(build_paths::kTestsBuildDir) + "/" CORVANEL_SHOTS_FOLDER;
    return folder;
}

RgbImage Load(const std::string& name) {
    RgbImage image;
    std::string error;
    // A failed read marks the test failed but does not stop it: the caller still gets an image.
    EXPECT_TRUE(test_support::ReadPng(ShotsFolder() + "/" + name, &image, &error)) << error;
    return image;
}

int RunHeadless(const std::string& script, const std::string& screen) {
    test_support::ChildProcess game;
    std::string error;
    std::map<std::string, std::string> environment{{"CORVANEL_VIDEO", "headless"}, {"CORVANEL_INPUT", script}};
    // With no screen given the variable is left out of the map, not set to an empty string.
    if (!screen.empty()) environment["CORVANEL_SCREEN"] = screen;
    EXPECT_TRUE(game.Start({build_paths::kExe}, build_paths::kRunDir, environment, &error)) << error;
    return game.Wait(30000);
}

void CaptureReferences(const std::string& screen, const std::string& prefix) {
    const std::string& shots = ShotsFolder();
    std::filesystem::create_directories(shots);
    const std::string script = shots + "/" + prefix + "-tour.txt", at = shots + "/" + prefix;
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the game starts.
    std::ofstream(script) << "100 capture " << at << "-title-0.png\n"
                          << "200 tap Down\n300 capture " << at << "-title-1.png\n"
                          << "400 tap Up\n500 tap Return\n600 capture " << at << "-play.png\n";
    ASSERT_EQ(RunHeadless(script, screen), 0);
}

RgbImage Enlarged(const RgbImage& image, int scale) {
    RgbImage large;
    large.width = image.width * scale;
    large.height = image.height * scale;
    large.rgb.resize(static_cast<size_t>(large.width) * large.height * 3);
    for (int y = 0; y < large.height; ++y) {
        for (int x = 0; x < large.width; ++x) {
            // Integer division repeats source pixels: at scale 2, columns 0 and 1 both read source
            // column 0.
            const uint8_t* from = &image.rgb[(static_cast<size_t>(y / scale) * image.width + x / scale) * 3];
            std::copy(from, from + 3, &large.rgb[(static_cast<size_t>(y) * large.width + x) * 3]);
        }
    }
    return large;
}

RgbImage FullScreen(const RgbImage& picture, int width, int height) {
    // The tighter side decides: 800x450 on 1920x1200 gives min(2, 2) = 2, so 1600x900 with margins
    // of 160 and 150. A picture larger than the screen gives 0, and the result stays black.
    const int scale = std::min(width / picture.width, height / picture.height);
    const RgbImage large = Enlarged(picture, scale);
    RgbImage screen;
    screen.width = width;
    screen.height = height;
    screen.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    const int left = (width - large.width) / 2, top = (height - large.height) / 2;
    for (int y = 0; y < large.height; ++y) {
        std::copy_n(&large.rgb[static_cast<size_t>(y) * large.width * 3], large.width * 3,
                    &screen.rgb[(static_cast<size_t>(top + y) * width + left) * 3]);
    }
    return screen;
}

}  // namespace xvfb
