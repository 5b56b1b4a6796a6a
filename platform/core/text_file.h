// Small text files read and split into lines without C++ streams: the first
// stream made sets up the C++ library's locales, which then keep about half a
// megabyte of it resident for the rest of the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The whole of a file, or of whatever else opens for reading (a pipe): false,
// with errno set, when it cannot be opened. A read error ends the text.
bool ReadTextFile(const std::string& path, std::string* text);

// The lines as std::getline gives them: split at '\n', and no empty last
// line after a final newline. The views point into `text`.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace plat
