/*
 * Writes one line per distinct `what`, to the sink if one is set. The set and the sink are
 * function statics, built on first use, so a call during static initialisation finds them ready.
 */
#include "core/unsupported.h"

#include <cstdio>
#include <set>

namespace plat {
namespace {

std::set<std::string>& Met() {
    static std::set<std::string> met;
    return met;
}

std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

}  // namespace

void SayUnsupported(const char* what, const std::string& detail) {
    // Recorded before the line goes out, so a sink that meets the same gap stops here.
    if (!Met().insert(what).second) return;
    const std::string line = std::string(what) + ": not supported" + (detail.empty() ? "" : " (" + detail + ")");
    if (Sink()) {
        Sink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void SetUnsupportedSink(std::function<void(const std::string&)> sink) { Sink() = std::move(sink); }

void ForgetUnsupportedMet() { Met().clear(); }

}  // namespace plat
