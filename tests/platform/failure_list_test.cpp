// The CORVANEL_FAIL list: which calls of which functions it plans to fail,
// the reason it gives when an item is malformed or names no failable call,
// and the list of failable calls itself against the layer's sources.
#include "core/diagnostics.h"
#include "core/failable_calls.h"
#include "support/build_paths.h"

#include <corvanel/platform_test.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Checks that a failure list is planned whole or not at all, and that the names it accepts appear
// in the layer's sources. The fixture's tests parse a list, then let Failing put call after call
// to ShouldFail and collect the numbers that fail. The plan outlives a single test, so TearDown
// clears it. The last test runs none of the layer's calls and searches its source text instead.
class FailureList : public ::testing::Test {
protected:
    void TearDown() override { plat::ClearFailures(); }
    // Which of the first `calls` calls of `function` fail, counting from 1.
    static std::vector<int> Failing(const char* function, int calls) {
        std::vector<int> failing;
        for (int n = 1; n <= calls; ++n) {
            // Asking counts as a call: ShouldFail is given no number and keeps its own count. So n
            // is the right number only if the function was not asked about since its plan was set.
            if (plat::ShouldFail(function)) failing.push_back(n);
        }
        return failing;
    }
};

TEST_F(FailureList, PlansEachListedCall) {
    std::string error;
    // Empty items, between two commas or after the last, are skipped, and items for the same
    // function add up.
    ASSERT_TRUE(plat::ParseFailureList("GetPixel:2,IDirectDraw::CreateSurface:1,,GetPixel:4,", &error)) << error;
    EXPECT_EQ(Failing("GetPixel", 5), (std::vector<int>{2, 4}));
    EXPECT_EQ(Failing("IDirectDraw::CreateSurface", 2), std::vector<int>{1});
    EXPECT_EQ(Failing("SetPixel", 2), std::vector<int>{});
}

TEST_F(FailureList, RefusesAMalformedItemAndPlansNothing) {
    // 4294967297 is 2^32 + 1, which would pass as 1 if cut to 32 bits; the row of nines overflows
    // even 64.
    for (const char* item :
         {"GetPixel", ":1", "GetPixel:0", "GetPixel:-1", "GetPixel:x", "GetPixel:1x", "GetPixel:", "GetPixel: 1",
          "GetPixel:+1", "GetPixel:1000000001", "GetPixel:4294967297", "GetPixel:99999999999999999999"}) {
        std::string error;
        // The valid SetPixel:1 comes first on purpose: if items were planned as they are read,
        // Failing would return {1} below.
        EXPECT_FALSE(plat::ParseFailureList(std::string("SetPixel:1,") + item, &error)) << item;
        EXPECT_EQ(error,
                  std::string("CORVANEL_FAIL: expected Function:N (N from 1 to 1000000000), got \"") + item + "\"");
        EXPECT_EQ(Failing("SetPixel", 1), std::vector<int>{}) << item;
        plat::ClearFailures();
    }
    std::string error;
    EXPECT_TRUE(plat::ParseFailureList("GetPixel:1000000000,GetPixel:007", &error)) << error;
    EXPECT_EQ(Failing("GetPixel", 8), std::vector<int>{7});
}

TEST_F(FailureList, AnUnknownNameIsRefusedWithTheNearestKnownOnes) {
    const struct {
        const char* item;
        const char* nearest;
    } cases[] = {
        {"NoSuchFunction:1", "LoadCursorA, LoadIconA, SetFocus"},
        {"createwindowexa:1", "CreateWindowExA, UpdateWindow, CreatePen"},
        {"CreateWindowEx:1", "CreateWindowExA, UpdateWindow, CreatePen"},
        {"CreateSurface:1", "IDirectDraw::CreateSurface, IDirectDraw::CreatePalette, CreatePen"},
        {"IDirectDrawSurface::Lock:1", "IDirectDrawSurface::Blt, IDirectDrawSurface::Flip, IDirectDrawSurface::GetDC"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(plat::ParseFailureList(std::string("SetPixel:1,") + c.item, &error)) << c.item;
        // The last colon ends the name, since names may hold "::": "IDirectDrawSurface::Lock:1"
        // gives "IDirectDrawSurface::Lock", where the first colon would leave only
        // "IDirectDrawSurface".
        const std::string name = std::string(c.item).substr(0, std::string(c.item).rfind(':'));
        EXPECT_EQ(error, "CORVANEL_FAIL: unknown function \"" + name + "\" (nearest: " + c.nearest + ")");
        EXPECT_EQ(Failing("SetPixel", 1), std::vector<int>{}) << c.item;
    }
}

TEST(FailNthCall, AnUnknownNameStopsTheTest) {
    EXPECT_DEATH(plat::testing::FailNthCall("GetPixle", 1),
                 "^FailNthCall: unknown function \"GetPixle\" \\(nearest: GetPixel, SetPixel, ");
}

// plat::Call only compiles with a listed name; the other way round, each
// listed name is written at an entry point of the layer's sources.
TEST(FailableCalls, EachIsAnEntryPointOfTheLayer) {
    std::string sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(build_paths::kPlatformSources)) {
        const std::filesystem::path& path = entry.path();
        if (path.extension() != ".cpp" || path.filename() == "failable_calls.cpp") continue;
        std::ifstream in(path);
        sources.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::set<std::string_view> distinct;
    for (std::string_view name : plat::kFailableCalls) {
        EXPECT_TRUE(distinct.insert(name).second) << name << " is listed twice";
        // The quotes are part of the search, so a name inside a longer one, as GetDC is in
        // IDirectDrawSurface::GetDC, does not count.
        EXPECT_NE(sources.find('"' + std::string(name) + '"'), std::string::npos) << name << " is called nowhere";
    }
}

}  // namespace
