#include "host/sdl/joystick_watch.h"

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace plat::host {
namespace {

// Whether a file name starts with `prefix`, for the folder scans below.
bool NamedLike(const char* name, const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; }

// Whether udev has marked an input device (character major 13) a joystick,
// as it does for every game controller, whichever kernel drivers are loaded.
bool UdevKnowsAJoystick() {
    DIR* folder = opendir("/run/udev/data");
    if (!folder) return false;
    bool found = false;
    while (const dirent* entry = readdir(folder)) {
        if (!NamedLike(entry->d_name, "c13:")) continue;
        const std::string path = std::string("/run/udev/data/") + entry->d_name;
        if (FILE* file = std::fopen(path.c_str(), "r")) {
            char line[256];
            while (!found && std::fgets(line, sizeof line, file)) found = NamedLike(line, "E:ID_INPUT_JOYSTICK=1");
            std::fclose(file);
        }
        if (found) break;
    }
    closedir(folder);
    return found;
}

// Whether the machine may have a joystick or game controller: a device of
// the kernel's joystick driver (/dev/input/jsN), or one udev knows.
bool JoystickDevicePresent() {
    if (DIR* folder = opendir("/dev/input")) {
        bool found = false;
        while (const dirent* entry = readdir(folder)) {
            if (NamedLike(entry->d_name, "js")) {
                found = true;
                break;
            }
        }
        closedir(folder);
        if (found) return true;
    }
    return UdevKnowsAJoystick();
}

}  // namespace

bool JoystickWatch::MayBeThere(uint64_t nowMs) {
    if (nowMs < nextLookMs_) return false;
    nextLookMs_ = nowMs + static_cast<uint64_t>(lookEveryMs_);
    struct stat folder {};
    if (stat("/dev/input", &folder) != 0) return false;
    if (!seenFolder_ || folder.st_mtim.tv_sec != folderChanged_.tv_sec ||
        folder.st_mtim.tv_nsec != folderChanged_.tv_nsec) {
        seenFolder_ = true;
        folderChanged_ = folder.st_mtim;
        readUntilMs_ = nowMs + kSettleMs;
    }
    return nowMs <= readUntilMs_ && JoystickDevicePresent();
}

}  // namespace plat::host
