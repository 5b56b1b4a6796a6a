/*
 * Cuts text into views without copying characters: "a\r\n\nb" gives "a\r", an empty line and "b".
 */
#include "core/text_lines.h"

namespace plat {

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

}  // namespace plat
