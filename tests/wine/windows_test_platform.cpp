// The Windows-API tests' needs met on another implementation of the API:
// nothing to reset, no scripted keyboard, nothing counted.
#include "test_platform.h"

namespace test_platform {

bool OnOurLayer() { return false; }

bool StartFresh(const std::string& keys) { return keys.empty(); }

void ExpectWindowSystemEmpty() {}

int LiveDirectDrawObjects() { return -1; }

}  // namespace test_platform
