// Whether a joystick or game controller may be plugged in, looked at without
// SDL: SDL's own controller support costs memory from the moment it starts,
// so it starts only once this says yes.
#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace plat::host {

class JoystickWatch {
public:
    explicit JoystickWatch(int lookEveryMs) : lookEveryMs_(lookEveryMs) {}

    // At most one look every `lookEveryMs`. The device folders are read only
    // while /dev/input has lately changed (and at first): a look otherwise is
    // one stat, since the game asks all the time it plays.
    bool MayBeThere(uint64_t nowMs);

private:
    // udev describes a new device a moment after its node appears.
    static constexpr uint64_t kSettleMs = 5000;

    const int lookEveryMs_;
    uint64_t nextLookMs_ = 0;
    uint64_t readUntilMs_ = 0;
    bool seenFolder_ = false;
    timespec folderChanged_{};
};

}  // namespace plat::host
