// Runs the real program headless from a script in its run folder and reads
// the pictures it captured and the art it was given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct RunResult {
    int exitStatus = -1;  // the process's exit status, or -1 when it did not exit normally
    std::string errorOutput;
};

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
class ScriptedRun {
public:
    ScriptedRun();
    ~ScriptedRun();
    ScriptedRun(const ScriptedRun&) = delete;
    ScriptedRun& operator=(const ScriptedRun&) = delete;

    // Script lines may name captures by bare file name; they land in Folder().
    RunResult Run(const std::string& script,
                  const std::vector<std::pair<std::string, std::string>>& environment = {});
    Image Capture(const std::string& name) const { return ReadPng(folder_ / name); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(folder_ / name); }
    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path ScriptPath() const { return folder_ / "input.txt"; }

private:
    std::filesystem::path folder_;
};

}  // namespace e2e
