#include "core/diagnostics.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace plat {
namespace {

std::array<int, static_cast<size_t>(LiveKind::Count)> g_live{};

struct FailPlan {
    std::map<std::string, int> callsSeen;
    std::map<std::string, std::vector<int>> failAt;
};
// These are never destroyed: the program's objects with static storage may
// still call into the layer from their destructors, after main has returned,
// and find failures planned and the trace open.
FailPlan& Plan() {
    static FailPlan* const plan = new FailPlan;
    return *plan;
}

using TraceSink = std::function<void(const std::string&)>;
TraceSink& Sink() {
    static TraceSink* const sink = new TraceSink;
    return *sink;
}

using ResetList = std::vector<std::pair<ResetOrder, std::function<void()>>>;
ResetList& Resets() {
    static ResetList* const resets = new ResetList;
    return *resets;
}

}  // namespace

void CountLive(LiveKind kind, int delta) { g_live[static_cast<size_t>(kind)] += delta; }
int LiveCount(LiveKind kind) { return g_live[static_cast<size_t>(kind)]; }

bool ShouldFail(const char* function) {
    FailPlan& plan = Plan();
    if (plan.failAt.empty()) return false;
    auto it = plan.failAt.find(function);
    if (it == plan.failAt.end()) return false;
    int n = ++plan.callsSeen[function];
    for (int nth : it->second) {
        if (nth == n) {
            TraceLine(std::string("fail ") + function + " call " + std::to_string(n));
            return true;
        }
    }
    return false;
}

void FailNthCall(const std::string& function, int nth) {
    Plan().failAt[function].push_back(nth + Plan().callsSeen[function]);
}

void ClearFailures() {
    Plan().failAt.clear();
    Plan().callsSeen.clear();
}

bool ParseFailureList(const std::string& list, std::string* error) {
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(start, end - start);
        if (!item.empty()) {
            size_t colon = item.rfind(':');
            char* rest = nullptr;
            long nth = colon == std::string::npos ? 0 : std::strtol(item.c_str() + colon + 1, &rest, 10);
            if (colon == std::string::npos || colon == 0 || nth < 1 || rest == nullptr || *rest != '\0') {
                *error = "CORVANEL_FAIL: expected Function:N, got \"" + item + "\"";
                return false;
            }
            FailNthCall(item.substr(0, colon), static_cast<int>(nth));
        }
        start = end + 1;
    }
    return true;
}

bool TraceEnabled() { return static_cast<bool>(Sink()); }

void TraceLine(const std::string& line) {
    if (Sink()) Sink()(line);
}

void SetTraceSink(std::function<void(const std::string&)> sink) { Sink() = std::move(sink); }

void RegisterReset(ResetOrder order, std::function<void()> reset) {
    Resets().emplace_back(order, std::move(reset));
}

void ResetAll() {
    auto resets = Resets();
    std::stable_sort(resets.begin(), resets.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : resets) entry.second();
    ClearFailures();
}

bool ConfigureFromEnvironment(std::string* error) {
    if (const char* list = std::getenv("CORVANEL_FAIL")) {
        if (!ParseFailureList(list, error)) return false;
    }
    if (const char* path = std::getenv("CORVANEL_TRACE")) {
        std::shared_ptr<FILE> file(std::fopen(path, "w"), [](FILE* f) {
            if (f) std::fclose(f);
        });
        if (!file) {
            *error = std::string("CORVANEL_TRACE: cannot write ") + path;
            return false;
        }
        SetTraceSink([file](const std::string& line) {
            std::fputs(line.c_str(), file.get());
            std::fputc('\n', file.get());
            std::fflush(file.get());
        });
    }
    return true;
}

}  // namespace plat
