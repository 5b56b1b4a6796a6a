// A small tmpfs mounted over an empty folder for one test, to show what the
// program does on a full or read-only disk. Mounting takes root, which CI
// has; elsewhere Mounted() is false and Why() says why.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace test_support {

class TmpfsMount {
public:
    // `options` as mount -o takes them ("size=40k"); `readOnly` mounts it so.
    TmpfsMount(const std::filesystem::path& folder, const std::string& options, bool readOnly = false)
        : folder_(folder) {
        std::filesystem::create_directories(folder);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0) {
            mounted_ = true;
        } else {
            why_ = std::string("cannot mount a tmpfs (") + std::strerror(errno) + ")";
        }
    }
    ~TmpfsMount() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

    // Takes every byte left on the disk with one file.
    void Fill() const {
        std::FILE* file = std::fopen((folder_ / "filler").c_str(), "wb");
        if (!file) return;
        std::setvbuf(file, nullptr, _IONBF, 0);
        const char block[4096] = {};
        while (std::fwrite(block, 1, sizeof block, file) == sizeof block) {}
        while (std::fwrite(block, 1, 1, file) == 1) {}
        std::fclose(file);
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace test_support
