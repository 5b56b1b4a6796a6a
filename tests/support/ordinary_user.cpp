// The forked child that drops root for part of a test.
#include "support/ordinary_user.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <system_error>

namespace test_support {
namespace {

// The messages at the end of AsOrdinaryUser spell this number out, so a change here has to reach
// them too.
constexpr uid_t kUser = 65534;
constexpr gid_t kGroup = 65534;

// Uses lchown so that a symbolic link changes hands itself and its target keeps its owner.
bool HandOver(const std::filesystem::path& path) {
    if (::lchown(path.c_str(), kUser, kGroup) != 0) return false;
    // Not following links here means a link to a folder is handed over but its target is not
    // walked.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path))) return true;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        if (::lchown(it->path().c_str(), kUser, kGroup) != 0) return false;
    }
    return !error;
}

// In the child: false, having said why, when it cannot become the user.
bool BecomeOrdinaryUser(const std::vector<std::filesystem::path>& owned) {
    // Ownership goes first, while the child is still root; after setresuid these calls would be
    // refused.
    for (const std::filesystem::path& path : owned) {
        if (!HandOver(path)) {
            std::fprintf(stderr, "cannot hand %s to uid %d: %s\n", path.c_str(), static_cast<int>(kUser),
                         std::strerror(errno));
            return false;
        }
    }
    // The user id goes last, because dropping it gives up the privilege the two group calls need.
    // Setting the saved id as well leaves no way back to root.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kGroup, kGroup, kGroup) != 0 ||
        ::setresuid(kUser, kUser, kUser) != 0) {
        std::fprintf(stderr, "cannot become uid %d: %s\n", static_cast<int>(kUser), std::strerror(errno));
        return false;
    }
    return ::geteuid() == kUser;
}

}  // namespace

void AsOrdinaryUser(const std::vector<std::filesystem::path>& owned, const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return;
    }
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        // Stays 2 unless the body ran, which lets the parent tell a failed switch of user from a
        // failed test.
        int status = 2;
        if (BecomeOrdinaryUser(owned)) {
            body();
            // The child's test results live in its own memory, so the exit status is what carries
            // a failure to the parent.
            status = ::testing::Test::HasFailure() ? 1 : 0;
        }
        // _exit flushes no stream, so the child's failure messages would be lost without this.
        std::cout.flush();
        std::fflush(nullptr);
        ::_exit(status);  // nothing of the parent's test run may run twice
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // Returns here when a signal ended the child, since WEXITSTATUS means something only after a
    // normal exit.
    ASSERT_TRUE(WIFEXITED(status)) << "the part run as uid " << kUser << " ended by signal " << WTERMSIG(status);
    const int code = WEXITSTATUS(status);
    EXPECT_EQ(code, 0) << (code == 2 ? "could not become uid 65534 (see above)"
                                     : "the part run as uid 65534 failed (see above)");
}

}  // namespace test_support
