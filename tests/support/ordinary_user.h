// Runs part of a test as an ordinary user, so that a case about file modes
// means the same whether the suite runs as root (as CI does) or not.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace test_support {

// Runs `body` as a user that file modes bind. An ordinary user runs it in
// this process. Root runs it in a forked child that hands `owned` (files and
// folders, with all they hold) to uid and gid 65534 and becomes that user with
// no other groups, as `setpriv --reuid=65534 --regid=65534 --clear-groups`
// would; the child's failures are reported as they happen and fail the test.
void AsOrdinaryUser(const std::vector<std::filesystem::path>& owned, const std::function<void()>& body);

}  // namespace test_support
