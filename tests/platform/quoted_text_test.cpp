// How messages quote the player's own text: one short line, whatever it holds.
#include "core/quoted_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kMark = "\xEF\xBB\xBF";  // UTF-8's byte-order mark

TEST(QuotedText, ShortOneLineAndEveryByteVisible) {
    const std::string megabyte(1 << 20, 'w');
    const struct {
        const char* what;
        std::string text;
        std::string quoted;
    } cases[] = {
        {"plain", "Return", "\"Return\""},
        {"empty", "", "\"\""},
        {"a NUL after a valid word", std::string("Return\0x", 8), "\"Return\\x00x\""},
        {"line ends and tabs", "a\nb\r\tc", "\"a\\nb\\r\\tc\""},
        {"a terminal escape", "\x1b[2J", "\"\\x1b[2J\""},
        {"quotes and backslashes", "say \"hi\\\"", "\"say \\\"hi\\\\\\\"\""},
        {"accented letters as they are", "Über café", "\"Über café\""},
        {"bytes that are not UTF-8", "a\xff\xc3", "\"a\\xff\\xc3\""},
        {"an invisible byte-order mark", kMark + "fullscreen", "\"\\ufefffullscreen\""},
        {"forty characters", std::string(40, 'x'), "\"" + std::string(40, 'x') + "\""},
        {"a megabyte-long word", megabyte, "\"" + std::string(40, 'w') + "\"... (1048576 bytes)"},
        {"cut between letters, never inside one", "é" + std::string(50, 'e'),
         "\"é" + std::string(39, 'e') + "\"... (52 bytes)"},
    };
    // The limit of 40 counts letters, while the size given after a cut counts bytes. In the last
    // case "é" takes two bytes, so 1 + 39 letters are kept and the whole is 2 + 50 = 52 bytes.
    for (const auto& c : cases) EXPECT_EQ(plat::Quoted(c.text), c.quoted) << c.what;
}

TEST(QuotedText, OnlyALeadingByteOrderMarkIsDropped) {
    const struct {
        std::string text, kept;
    } cases[] = {
        {kMark + "fullscreen = yes\n", "fullscreen = yes\n"},
        {"fullscreen = yes\n", "fullscreen = yes\n"},
        {"\xEF\xBB", "\xEF\xBB"},
        {"a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
        {"", ""},
    };
    // The first two bytes of a mark alone are no mark and stay.
    for (const auto& c : cases) EXPECT_EQ(plat::WithoutByteOrderMark(c.text), c.kept) << c.text;
}

}  // namespace
