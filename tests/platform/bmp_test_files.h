// Test files on disk for the bitmap reader: a fresh directory per test case.
#pragma once

#include "support/bmp_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace bmp_test {

class TempDir {
public:
    TempDir() {
        std::string pattern = ::testing::TempDir() + "corvanel_bmp_XXXXXX";
        // mkdtemp replaces the X's in place, so pattern holds the real name once it returns. On
        // failure the path stays empty, and the destructor then removes nothing.
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string path = File(name);
        // A failed write is reported here, but the path is still returned and the calling test
        // goes on.
        EXPECT_TRUE(WriteFile(path, bytes)) << path;
        return path;
    }

private:
    std::string path_;
};

}  // namespace bmp_test
