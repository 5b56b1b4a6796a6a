// The input script and the headless screen mode: what a line means, and
// the file, line and reason reported for a wrong one.
#ifndef _WIN32

#include "host/headless/screen_mode.h"
#include "session/input_script.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using plat::host::EventKind;
using plat::session::ParseInputScript;
using plat::session::ScriptEvent;

// Turns the events into one line of text, so that a whole list is compared at once and a mismatch
// shows all of it. Captures and ticks are told by their own fields, so these are tested before the
// event's kind is looked at.
std::string Describe(const plat::session::InputScript& events) {
    std::string text;
    for (const ScriptEvent& e : events) {
        // Indexed by the value of EventKind, so the order here must follow the enum.
        static const char* kKinds[] = {"down", "up", "close", "focuslost"};
        text += std::to_string(e.timeMs) + " ";
        if (!e.capture.empty()) {
            text += "capture " + e.capture;
        } else if (e.tick) {
            text += "tick";
        } else {
            text += e.event.repeat ? "repeat" : kKinds[static_cast<int>(e.event.kind)];
            // A key code of 0 means no key and is left out, which is why a close prints without a
            // number.
            if (e.event.virtualKey) text += " " + std::to_string(e.event.virtualKey);
        }
        text += ";";
    }
    return text;
}

// A tap at t becomes a press at t and a release at t + 1. With A and B tapped at 0 and C pressed
// at 1, both releases come at 1, ahead of C. Key names match in either case, so Left and left are
// both 37.
TEST(ScriptParse, LinesBecomeEventsInTimeOrder) {
    struct Case {
        const char* script;
        const char* events;
    } cases[] = {
        {"", ""},
        {"# a comment\n\n   \n  # indented comment\n", ""},
        {"0 down Left\n10 up left\n", "0 down 37;10 up 37;"},
        {"5 tap a\n", "5 down 65;6 up 65;"},
        // The tap's release comes after a later line at the same time.
        {"5 tap Return\n5 down 7\n", "5 down 13;5 down 55;6 up 13;"},
        // Releases due at a line's time come before it, in the order of their taps.
        {"0 tap A\n0 tap B\n1 down C\n9 tap D\n", "0 down 65;0 down 66;1 up 65;1 up 66;1 down 67;9 down 68;10 up 68;"},
        {"3 tap A\n8 tick\n", "3 down 65;4 up 65;8 tick;"},
        {"1 down RIGHT\r\n2 down Up\n3 down down\n4 down Escape\n5 down space\n",
         "1 down 39;2 down 38;3 down 40;4 down 27;5 down 32;"},
        {"100 capture out dir/frame 1.png\n200 close\n", "100 capture out dir/frame 1.png;200 close;"},
        {"5 down Left\n505 repeat Left\n520 up Left\n", "5 down 37;505 repeat 37;520 up 37;"},
        // Ticks keep their place among the keys of their time.
        {"32 tick\n32 down Left\n32 tick\n64 up Left\n", "32 tick;32 down 37;32 tick;64 up 37;"},
        {"  7   down   Z  \n", "7 down 90;"},
        // An editor's byte-order mark before the first line.
        {"\xEF\xBB\xBF# saved with a mark\n5 close\n", "5 close;"},
        {"\xEF\xBB\xBF\n100 tap Return\n", "100 down 13;101 up 13;"},
    };
    for (const Case& c : cases) {
        plat::session::InputScript events;
        std::string error;
        // A script that fails to parse ends the test here; a wrong list of events below is
        // recorded and the next case still runs.
        ASSERT_TRUE(ParseInputScript(c.script, "in.txt", &events, &error)) << c.script << ": " << error;
        EXPECT_EQ(Describe(events), c.events) << c.script;
    }
}

// Comment lines count towards the line number: after "# fine" and the line at 20, the line at 10
// is number 3. Event names must be in lower case, so DOWN is unknown.
TEST(ScriptParse, MalformedLineNamesFileLineAndReason) {
    // 1 << 20 is 1048576 bytes. The message may quote only the first 40 of them and gives the full
    // length instead.
    const std::string megabyteWord(1 << 20, 'K');
    struct Case {
        // A std::string, because one script holds a zero byte that would end a C string early. Its
        // length is given by hand: 13 characters, the zero and the newline make 15.
        std::string script;
        std::string error;
    } cases[] = {
        {"soon down A\n", "in.txt:1: expected a time in milliseconds, got \"soon\""},
        {"-5 down A\n", "in.txt:1: expected a time in milliseconds, got \"-5\""},
        {"# fine\n20 down A\n10 up A\n", "in.txt:3: time 10 is earlier than the line before (20)"},
        {"10 jump A\n", "in.txt:1: unknown event \"jump\" (down, up, tap, repeat, tick, capture, close)"},
        {"10 tick 2\n", "in.txt:1: unexpected \"2\" after \"tick\""},
        {"10\n", "in.txt:1: missing event after the time"},
        {"10 down F13\n", "in.txt:1: unknown key \"F13\""},
        {"10 down Shift\n", "in.txt:1: unknown key \"Shift\""},
        {"10 tap\n", "in.txt:1: missing key after \"tap\""},
        {"10 down A B\n", "in.txt:1: unexpected \"B\" after the key"},
        {"10 capture\n", "in.txt:1: missing file name after \"capture\""},
        {"10 close now\n", "in.txt:1: unexpected \"now\" after \"close\""},
        {"10 DOWN A\n", "in.txt:1: unknown event \"DOWN\" (down, up, tap, repeat, tick, capture, close)"},
        // What the player wrote is quoted short, on one line, every byte seen.
        {"10 tap " + megabyteWord + "\n", "in.txt:1: unknown key \"" + std::string(40, 'K') + "\"... (1048576 bytes)"},
        {std::string("10 tap Return\0\n", 15), "in.txt:1: unknown key \"Return\\x00\""},
        {"10 tap Return \x1b[2J\n", "in.txt:1: unexpected \"\\x1b[2J\" after the key"},
    };
    for (const Case& c : cases) {
        plat::session::InputScript events;
        std::string error;
        // Only the first 40 characters are shown on failure, so the megabyte script does not flood
        // the output.
        EXPECT_FALSE(ParseInputScript(c.script, "in.txt", &events, &error)) << c.script.substr(0, 40);
        EXPECT_EQ(error, c.error);
    }
}

TEST(ScriptParse, UnreadableFileIsNamed) {
    plat::session::InputScript events;
    std::string error;
    EXPECT_FALSE(plat::session::ReadInputScript("/nonexistent/input.txt", &events, &error));
    EXPECT_EQ(error.rfind("/nonexistent/input.txt: cannot read", 0), 0u) << error;
}

TEST(ScriptParse, FileIsReadWithItsNameInErrors) {
    // mkstemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/corvanel-script-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE* file = fdopen(fd, "w");
    std::fputs("0 tap A\n1 explode\n", file);
    // Closing flushes the buffered text, without which the reader could find the file empty. It
    // also closes fd, which fdopen took over.
    std::fclose(file);
    plat::session::InputScript events;
    std::string error;
    EXPECT_FALSE(plat::session::ReadInputScript(path, &events, &error));
    EXPECT_EQ(error, std::string(path) + ":2: unknown event \"explode\" (down, up, tap, repeat, tick, capture, close)");
    std::remove(path);
}

// A depth left out means 32, and the separator may be x or X. A missing or zero size, a width of
// 99999, a depth of 12, a fourth number and spaces are all refused.
TEST(ScreenMode, WidthHeightAndDepth) {
    struct Case {
        const char* text;
        bool ok;
        int width, height, bits;
    } cases[] = {
        {"640x480", true, 640, 480, 32},  {"800x600x8", true, 800, 600, 8}, {"1024X768x16", true, 1024, 768, 16},
        {"320x200x4", true, 320, 200, 4}, {"640x480x12", false, 0, 0, 0},   {"640", false, 0, 0, 0},
        {"640x", false, 0, 0, 0},         {"x480", false, 0, 0, 0},         {"640x480x32x1", false, 0, 0, 0},
        {"0x480", false, 0, 0, 0},        {"99999x10", false, 0, 0, 0},     {"640 x 480", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        plat::host::DisplayMode mode;
        std::string error;
        EXPECT_EQ(plat::host::headless::ParseScreenMode(c.text, &mode, &error), c.ok) << c.text;
        // The mode is checked only on success; the zeros in the refused cases are fillers. For
        // those the error must begin with the variable's name.
        if (c.ok) {
            EXPECT_EQ(mode.width, c.width);
            EXPECT_EQ(mode.height, c.height);
            EXPECT_EQ(mode.bitsPerPixel, c.bits);
        } else {
            EXPECT_EQ(error.rfind("CORVANEL_SCREEN: ", 0), 0u) << error;
        }
    }
}

}  // namespace

#endif  // _WIN32
