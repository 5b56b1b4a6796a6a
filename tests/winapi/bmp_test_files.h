// Test files on disk for the bitmap reader: a fresh directory per test case.
#pragma once

#include "support/bmp_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace bmp_test {

class TempDir {
public:
    // A new directory of its own; tries names until one is free.
    TempDir() {
        std::random_device seed;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const std::string name = ::testing::TempDir() + "corvanel_bmp_" + std::to_string(seed());
            std::error_code error;
            if (std::filesystem::create_directory(name, error)) path_ = name;
        }
    }
    ~TempDir() {
        std::error_code error;
        if (!path_.empty()) std::filesystem::remove_all(path_, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string path = File(name);
        EXPECT_TRUE(WriteFile(path, bytes)) << path;
        return path;
    }

private:
    std::string path_;
};

}  // namespace bmp_test
