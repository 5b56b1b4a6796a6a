/*
 * Keeps the test hooks' state for the whole process: live-object counts, planned failures, the
 * trace sink and the reset callbacks. ConfigureFromEnvironment turns environment values into
 * planned failures and a sink that writes to a file. ShouldFail then counts the calls of planned
 * functions and traces each one it fails. ResetAll runs the registered callbacks and forgets the
 * failures, but leaves the sink and the registrations in place.
 */
#include "core/diagnostics.h"

#include "core/environment.h"
#include "core/failable_calls.h"
#include "core/quoted_text.h"
#include "core/unsupported.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace plat {
namespace {

std::array<int, static_cast<size_t>(LiveKind::Count)> g_live{};

struct FailPlan {
    // Counts a function's calls only while failAt has an entry for it; failAt's numbers are on
    // this same scale.
    std::map<std::string, int64_t> callsSeen;
    std::map<std::string, std::vector<int64_t>> failAt;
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

// A call's number: a whole decimal number from 1 to kMaxFailedCall, and
// nothing else (no sign, no spaces).
bool ParseCallNumber(const std::string& text, int* nth) {
    if (text.empty()) return false;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Checked at each digit, so value is at most 10,000,000,009 here and a long run of digits
        // can't overflow it.
        if (value > kMaxFailedCall) return false;
    }
    if (value < 1) return false;
    *nth = static_cast<int>(value);
    return true;
}

}  // namespace

void CountLive(LiveKind kind, int delta) { g_live[static_cast<size_t>(kind)] += delta; }
int LiveCount(LiveKind kind) { return g_live[static_cast<size_t>(kind)]; }

bool ShouldFail(const char* function) {
    FailPlan& plan = Plan();
    if (plan.failAt.empty()) return false;
    auto it = plan.failAt.find(function);
    if (it == plan.failAt.end()) return false;
    // Reached only for a function with a planned failure, so its count starts from the first plan,
    // not from the start of the run.
    const int64_t n = ++plan.callsSeen[function];
    for (int64_t nth : it->second) {
        if (nth == n) {
            TraceLine(std::string("fail ") + function + " call " + std::to_string(n));
            return true;
        }
    }
    return false;
}

void FailNthCall(const std::string& function, int nth) {
    // nth counts from now but is stored as an absolute number: with three calls already counted,
    // nth 1 stores 4, and the next call fails.
    Plan().failAt[function].push_back(nth + Plan().callsSeen[function]);
}

void ClearFailures() {
    Plan().failAt.clear();
    Plan().callsSeen.clear();
}

bool ParseFailureList(const std::string& list, std::string* error) {
    // Collected here and planned only once the whole list has parsed, so a bad item late in the
    // list leaves no earlier one planned.
    std::vector<std::pair<std::string, int>> planned;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(start, end - start);
        start = end + 1;
        // Lets an empty list, a doubled comma or a trailing one through without an error.
        if (item.empty()) continue;
        // The last colon, since method names contain two of their own: IDirectDrawSurface::Flip:2
        // splits into IDirectDrawSurface::Flip and 2.
        const size_t colon = item.rfind(':');
        int nth = 0;
        if (colon == std::string::npos || colon == 0 || !ParseCallNumber(item.substr(colon + 1), &nth)) {
            *error = "CORVANEL_FAIL: expected Function:N (N from 1 to " + std::to_string(kMaxFailedCall) + "), got " +
                     Quoted(item);
            return false;
        }
        const std::string function = item.substr(0, colon);
        if (!IsFailableCall(function)) {
            *error = "CORVANEL_FAIL: " + UnknownCallReason(function);
            return false;
        }
        planned.emplace_back(function, nth);
    }
    for (const auto& [function, nth] : planned) FailNthCall(function, nth);
    return true;
}

std::string UnknownCallReason(const std::string& function) {
    std::string nearest;
    for (std::string_view name : NearestFailableCalls(function)) {
        nearest += (nearest.empty() ? "" : ", ") + std::string(name);
    }
    return "unknown function " + Quoted(function) + " (nearest: " + nearest + ")";
}

bool TraceEnabled() { return static_cast<bool>(Sink()); }

void TraceLine(const std::string& line) {
    if (Sink()) Sink()(line);
}

void SetTraceSink(std::function<void(const std::string&)> sink) { Sink() = std::move(sink); }

void RegisterReset(ResetOrder order, std::function<void()> reset) { Resets().emplace_back(order, std::move(reset)); }

void ResetAll() {
    // A copy, so sorting leaves the registered list as it was and a callback that registers
    // another can't invalidate the loop.
    auto resets = Resets();
    std::stable_sort(resets.begin(), resets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : resets) entry.second();
    // Comes after the callbacks, so any calls they make leave no counts behind for the next case.
    ClearFailures();
    ForgetUnsupportedMet();
}

bool ConfigureFromEnvironment(std::string* error) {
    if (const char* list = env::Get(env::Variable::Fail)) {
        if (!ParseFailureList(list, error)) return false;
    }
    if (const char* variable = env::Get(env::Variable::Trace)) {
        const std::string path = variable;
        if (path.empty()) {
            *error = "CORVANEL_TRACE: expected a file to write, got nothing";
            return false;
        }
        // Shared because std::function needs a copyable callable. The deleter tests for null
        // because shared_ptr runs it even when fopen failed.
        std::shared_ptr<FILE> file(std::fopen(path.c_str(), "w"), [](FILE* f) {
            if (f) std::fclose(f);
        });
        if (!file) {
            *error = "CORVANEL_TRACE: cannot write " + path + " (" + std::strerror(errno) + ")";
            return false;
        }
        // A trace cut short says so once, on the first line it loses.
        auto failed = std::make_shared<bool>(false);
        SetTraceSink([file, failed, path](const std::string& line) {
            if (*failed) return;
            // Flushed line by line, so what was traced before a crash has already left the
            // program's buffer.
            if (std::fputs(line.c_str(), file.get()) < 0 || std::fputc('\n', file.get()) == EOF ||
                std::fflush(file.get()) != 0) {
                *failed = true;
                std::fprintf(stderr, "CORVANEL_TRACE: cannot write %s (%s); the trace stops here\n", path.c_str(),
                             std::strerror(errno));
            }
        });
    }
    return true;
}

}  // namespace plat
