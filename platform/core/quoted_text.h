// How a message quotes what the player wrote (a settings line, a script's
// word, an option's value, an environment variable): in double quotes, on one
// line, and short, whatever the text holds. Every reader of player input
// quotes through this, so a NUL, a terminal escape or a megabyte-long word
// reads the same in every message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// Characters of the text a quote shows; a longer text is cut, with "..." and
// its size in bytes after the quote.
constexpr size_t kQuotedCharacters = 40;

// `text` in double quotes. Control bytes, '"', '\\', bytes that are not UTF-8
// and invisible U+FEFF are escaped (\n, \t, \x00, \ufeff...); other letters,
// accented or not, are kept as they are.
std::string Quoted(std::string_view text);

// The UTF-8 byte-order mark an editor may put at the start of a text file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// `text` without a leading byte-order mark, as the editor that wrote it means.
std::string_view WithoutByteOrderMark(std::string_view text);

}  // namespace plat
