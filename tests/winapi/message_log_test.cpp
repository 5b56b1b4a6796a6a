// The message-sequence matcher itself: a table with optional lines takes the
// log with or without each of them, and nothing else.
#include "message_log.h"

namespace {

using msglog::Expected;
using msglog::Follows;
using msglog::Optional;

TEST(MessageLogMatcher, OptionalLinesMayBeLeftOutUnlessRequired) {
    const std::vector<Expected> table = {
        {"w", WM_NCCREATE},
        Optional({"w", WM_DESTROY}),
        Optional({"v", WM_SETFOCUS, "w"}),
        {"w", WM_NCDESTROY},
    };
    struct Case {
        std::vector<std::string> log;
        bool matches;
        bool matchesWithOptionalRequired;
    } cases[] = {
        {{"w WM_NCCREATE", "w WM_DESTROY", "v WM_SETFOCUS w", "w WM_NCDESTROY"}, true, true},
        {{"w WM_NCCREATE", "w WM_DESTROY", "w WM_NCDESTROY"}, true, false},
        {{"w WM_NCCREATE", "v WM_SETFOCUS w", "w WM_NCDESTROY"}, true, false},
        {{"w WM_NCCREATE", "w WM_NCDESTROY"}, true, false},
        // Out of order, twice, with other details, or with a required line missing or added.
        {{"w WM_NCCREATE", "v WM_SETFOCUS w", "w WM_DESTROY", "w WM_NCDESTROY"}, false, false},
        {{"w WM_NCCREATE", "w WM_DESTROY", "w WM_DESTROY", "w WM_NCDESTROY"}, false, false},
        {{"w WM_NCCREATE", "v WM_SETFOCUS null", "w WM_NCDESTROY"}, false, false},
        {{"w WM_NCCREATE", "w WM_DESTROY"}, false, false},
        {{"w WM_DESTROY", "w WM_NCDESTROY"}, false, false},
        {{"w WM_NCCREATE", "w WM_NCDESTROY", "w WM_PAINT"}, false, false},
        {{}, false, false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& line : c.log) shown += line + "; ";
        EXPECT_EQ(Follows(table, c.log), c.matches) << shown;
        EXPECT_EQ(Follows(table, c.log, true), c.matchesWithOptionalRequired) << shown;
    }
    EXPECT_TRUE(Follows({Optional({"w", WM_PAINT})}, {}));
    EXPECT_TRUE(Follows({}, {}));
}

}  // namespace
