// Replays the text fuzzers' seeds and every input they ever found a fault
// with through the fuzzers' own checks: under the sanitizer build this proves
// each fault stays mended.
#include "fuzz/checks/checks.h"
#include "support/build_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const std::string& target) {
    std::vector<fs::path> files;
    for (const char* kind : {"seeds", "regressions"}) {
        const fs::path folder = fs::path(build_paths::kFuzzDir) / kind / target;
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(TextFuzzRegressions, EachSeedAndFindingPassesItsFuzzersCheck) {
    for (const fuzz_checks::Target& target : fuzz_checks::kTargets) {
        const std::vector<fs::path> files = Inputs(target.name);
        EXPECT_FALSE(files.empty()) << "no seeds for " << target.name;
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(target.check(text), "") << target.name << ": " << file.filename().string();
        }
    }
}

}  // namespace
