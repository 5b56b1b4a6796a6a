// Replays every input the fuzzer ever found a fault with through LoadImageA.
// Under the sanitizer build this proves each fault stays mended.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/build_paths.h"

namespace {

std::filesystem::path FindingsFolder() { return std::filesystem::path(build_paths::kFuzzDir) / "regressions" / "bmp"; }

// Throws when the folder is missing, because the iterator gets no error code; an empty folder
// gives an empty list, which the test turns into a skip. Dot files are left out.
std::vector<std::filesystem::path> Findings() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(FindingsFolder())) {
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting replays the files in the same order each time.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(BmpFuzzRegressions, EachFindingLoadsOrIsRefusedCleanly) {
    const std::vector<std::filesystem::path> files = Findings();
    if (files.empty()) GTEST_SKIP() << "no findings kept in " << FindingsFolder().string();
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        ::testing::internal::CaptureStderr();
        HANDLE image = LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        // Taken before the branch, since the next round's capture may not start while this one is
        // open.
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (image == nullptr) {
            // A refusal passes only if stderr names the call, so a silent null fails.
            EXPECT_NE(said.find("LoadImageA"), std::string::npos) << "refused without a word";
            continue;
        }
        BITMAP info{};
        EXPECT_EQ(GetObjectA(image, sizeof info, &info), static_cast<int>(sizeof info));
        EXPECT_GT(info.bmWidth, 0);
        EXPECT_GT(info.bmHeight, 0);
        EXPECT_TRUE(DeleteObject(image));
    }
}

}  // namespace
