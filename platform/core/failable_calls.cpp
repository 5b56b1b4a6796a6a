// Nearest names of kFailableCalls, for the line that refuses an unknown one.
#include "core/failable_calls.h"

#include <cctype>
#include <string>
#include <utility>

namespace plat {
namespace {

// Levenshtein distance, ignoring case. Written here: the names are short and
// few, and no library the layer already uses offers it.
size_t Distance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            const size_t substituted = diagonal + (same ? 0 : 1);
            diagonal = row[j];
            row[j] = std::min({substituted, row[j] + 1, row[j - 1] + 1});
        }
    }
    return row[b.size()];
}

// "CreateSurface" is as near "IDirectDraw::CreateSurface" as the method's
// own name is.
size_t DistanceToCall(std::string_view name, std::string_view call) {
    size_t best = Distance(name, call);
    const size_t colons = call.rfind("::");
    if (colons != std::string_view::npos && name.find("::") == std::string_view::npos) {
        best = std::min(best, Distance(name, call.substr(colons + 2)));
    }
    return best;
}

}  // namespace

std::vector<std::string_view> NearestFailableCalls(std::string_view name) {
    constexpr size_t kMost = 3;
    std::vector<std::pair<size_t, std::string_view>> ranked;
    for (std::string_view call : kFailableCalls) ranked.emplace_back(DistanceToCall(name, call), call);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string_view> nearest;
    for (size_t i = 0; i < kMost && i < ranked.size(); ++i) nearest.push_back(ranked[i].second);
    return nearest;
}

}  // namespace plat
