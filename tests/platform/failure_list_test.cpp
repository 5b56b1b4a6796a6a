// The CORVANEL_FAIL list: which calls of which functions it plans to fail,
// and the reason it gives when an item is malformed.
#include "core/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FailureList : public ::testing::Test {
protected:
    void TearDown() override { plat::ClearFailures(); }
    // Which of the first `calls` calls of `function` fail, counting from 1.
    static std::vector<int> Failing(const char* function, int calls) {
        std::vector<int> failing;
        for (int n = 1; n <= calls; ++n) {
            if (plat::ShouldFail(function)) failing.push_back(n);
        }
        return failing;
    }
};

TEST_F(FailureList, PlansEachListedCall) {
    std::string error;
    ASSERT_TRUE(plat::ParseFailureList("Probe:2,IDirectDraw::CreateSurface:1,,Probe:4,", &error)) << error;
    EXPECT_EQ(Failing("Probe", 5), (std::vector<int>{2, 4}));
    EXPECT_EQ(Failing("IDirectDraw::CreateSurface", 2), std::vector<int>{1});
    EXPECT_EQ(Failing("Other", 2), std::vector<int>{});
}

TEST_F(FailureList, RefusesAMalformedItem) {
    for (const char* item : {"Probe", ":1", "Probe:0", "Probe:-1", "Probe:x", "Probe:1x", "Probe:"}) {
        std::string error;
        EXPECT_FALSE(plat::ParseFailureList(std::string("Other:1,") + item, &error)) << item;
        EXPECT_EQ(error, std::string("CORVANEL_FAIL: expected Function:N, got \"") + item + "\"");
        plat::ClearFailures();
    }
}

}  // namespace
