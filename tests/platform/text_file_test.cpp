// The reader and line splitter the settings file, input scripts, bitmaps and
// user-dirs.dirs share: whole files of the kinds each caller takes, within a
// bound, and the lines std::getline would give, so that line numbers and
// saved files stay as they were.
#include "core/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(TextLines, SplitAsGetlineWould) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\nb\n", {"a\r", "b"}},
        {std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string_view> views = plat::SplitLines(c.text);
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.lines) << c.text;
    }
}

// What each kind of reader takes: a regular file within the bound, and a
// pipe only where the caller accepts one; the rest is refused unopened or,
// past the bound, unread, so no reader waits or grows without end.
TEST(WholeFile, TakesTheKindsItsCallerAcceptsWithinTheBound) {
    std::string pattern = (fs::temp_directory_path() / "corvanel-read-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    const fs::path file = folder / "file", fifo = folder / "fifo", zero = folder / "zero";
    const std::string text = "0 tap A\n100 close\n";
    std::ofstream(file) << text;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", zero);
    ::signal(SIGPIPE, SIG_IGN);
    using plat::FileKinds;
    const struct {
        const char* what;
        fs::path path;
        FileKinds kinds;
        size_t maxBytes;
        int writer;          // 0: none; 1: writes the text into the FIFO; 2: writes it without end
        const char* reason;  // empty when read
    } cases[] = {
        {"a file", file, FileKinds::kRegular, 64, 0, ""},
        {"a file at the bound", file, FileKinds::kRegular, text.size(), 0, ""},
        {"a file past the bound", file, FileKinds::kRegular, text.size() - 1, 0, "larger than 17 bytes"},
        {"a folder", folder, FileKinds::kRegularOrPipe, 64, 0, "a directory, not a file"},
        {"a link to /dev/zero", zero, FileKinds::kRegularOrPipe, 64, 0, "a device, not a file"},
        {"a FIFO, unwaited", fifo, FileKinds::kRegular, 64, 0, "a FIFO, not a file"},
        {"a FIFO, read to its end", fifo, FileKinds::kRegularOrPipe, 64, 1, ""},
        {"a FIFO without end", fifo, FileKinds::kRegularOrPipe, 1 << 20, 2, "larger than 1 MiB"},
        {"nothing", folder / "none", FileKinds::kRegular, 64, 0, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> stop{false};
        std::thread writer;
        if (c.writer) {
            writer = std::thread([&] {
                int fd = -1;
                while (!stop && (fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                if (fd < 0) return;
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                do {
                    if (::write(fd, text.data(), text.size()) < 0) break;
                } while (c.writer == 2);
                ::close(fd);
            });
        }
        std::string read = "stale";
        plat::ReadFailure failure;
        const bool ok = plat::ReadWholeFile(c.path.string(), {c.kinds, c.maxBytes}, &read, &failure);
        stop = true;
        if (writer.joinable()) writer.join();
        EXPECT_EQ(ok, !*c.reason);
        EXPECT_EQ(failure.reason, ok ? "" : c.reason);
        EXPECT_EQ(failure.missing, c.path == folder / "none");
        EXPECT_EQ(read, ok ? text : "");
    }
    fs::remove_all(folder);
}

}  // namespace
