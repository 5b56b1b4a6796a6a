// The Windows-API tests' needs met on our layer through its test hooks.
#include "test_platform.h"

#include <corvanel/platform_test.h>
#include <gtest/gtest.h>

namespace test_platform {

bool OnOurLayer() { return true; }

bool StartFresh(const std::string& keys) {
    // The last line keeps the host from closing the program while the test runs.
    plat::testing::ResetPlatform(keys + "\n3600000 close\n");
    return true;
}

void ExpectWindowSystemEmpty() {
    const plat::testing::LiveObjects live = plat::testing::CountLiveObjects();
    EXPECT_EQ(live.windows, 0);
    EXPECT_EQ(live.timers, 0);
    EXPECT_EQ(live.deviceContexts, 0);
    EXPECT_EQ(live.windowClasses, 0);
}

int LiveDirectDrawObjects() { return plat::testing::CountLiveObjects().directDrawObjects; }

}  // namespace test_platform
