#include "host/session_recorder.h"

#include "host/key_names.h"

#include <cerrno>
#include <cstring>

namespace plat::host {

bool SessionRecorder::Open(const std::string& path, std::string* reason) {
    file_.reset(std::fopen(path.c_str(), "w"));
    if (!file_) {
        *reason = "cannot record to " + path + ": " + std::strerror(errno);
        return false;
    }
    std::fputs("# recorded session: replay with corvanel --replay <this file>\n", file_.get());
    return true;
}

void SessionRecorder::KeyDown(uint64_t ms, int virtualKey) {
    std::string name = NameOfVirtualKey(virtualKey);
    if (!name.empty()) Line(ms, "down " + name);
}

void SessionRecorder::KeyUp(uint64_t ms, int virtualKey) {
    std::string name = NameOfVirtualKey(virtualKey);
    if (!name.empty()) Line(ms, "up " + name);
}

void SessionRecorder::Close(uint64_t ms) {
    // A script's own close and the one that follows every script come together;
    // one is enough, or each record-and-replay round would add another.
    if (closedAt_ && *closedAt_ == ms) return;
    closedAt_ = ms;
    Line(ms, "close");
}

void SessionRecorder::Line(uint64_t ms, const std::string& event) {
    if (!file_) return;
    // Script times never decrease.
    if (ms < lastMs_) ms = lastMs_;
    lastMs_ = ms;
    std::fprintf(file_.get(), "%llu %s\n", static_cast<unsigned long long>(ms), event.c_str());
    std::fflush(file_.get());
}

}  // namespace plat::host
