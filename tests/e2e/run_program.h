// Runs the real program headless from a script in its run folder and reads
// the pictures it captured and the art it was given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/headless_run.h"

namespace e2e {

using RunResult = test_support::HeadlessOutcome;

// Pixels as 0xRRGGBB, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Empty() const { return pixels.empty(); }
};

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

Image ReadPng(const std::filesystem::path& path);
// Uncompressed 24- and 32-bit Windows bitmaps, as the game's art is written.
Image ReadBmp(const std::filesystem::path& path);

// One scripted run in a temporary folder of its own.
// One scripted run of the program in its run folder; captures go to a
// temporary folder of the run's own.
class ScriptedRun {
public:
    ScriptedRun() : run_("e2e") {}

    // Script lines may name captures by bare file name; they land in Folder().
    RunResult Run(const std::string& script, const std::vector<std::pair<std::string, std::string>>& environment = {});
    Image Capture(const std::string& name) const { return ReadPng(run_.File(name)); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(run_.File(name)); }
    const std::filesystem::path& Folder() const { return run_.Folder(); }
    std::filesystem::path ScriptPath() const { return run_.ScriptPath(); }

private:
    test_support::HeadlessRun run_;
};

}  // namespace e2e
