// A text's lines, split without a stream: an std::istringstream sets up the
// library's locales on first use, which costs the program about half a
// megabyte for the rest of its life.
#pragma once

#include <string_view>
#include <vector>

namespace plat {

// The lines as std::getline gives them: split at '\n', and no empty last
// line after a final newline. The views point into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace plat
