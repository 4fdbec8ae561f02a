// The prompt histories: the newest lines kept, the oldest dropped, kinds kept apart.
#include "screen/history.h"

#include <gtest/gtest.h>

#include <string>

namespace morak {
namespace {

TEST(HistoryTest, KeepsTheNewestFiftyLines) {
    int kind = history_kind(':');
    for (int i = 0; i <= HISTORY_LINES; i++) {
        std::string line = "line " + std::to_string(i);
        history_add(kind, line.c_str(), int(line.size()));
    }
    EXPECT_STREQ(history_line(kind, 1), "line 50");
    EXPECT_STREQ(history_line(kind, HISTORY_LINES), "line 1");
    // Index 1 is the newest line; past the oldest, and at 0, the answer is null.
    EXPECT_EQ(history_line(kind, HISTORY_LINES + 1), nullptr);
    EXPECT_EQ(history_line(kind, 0), nullptr);
    EXPECT_EQ(history_line(history_kind('/'), 1), nullptr);
}

TEST(HistoryTest, StoresNeitherEmptyNorOverlongLines) {
    int kind = history_kind('?');
    EXPECT_EQ(kind, history_kind('/'));
    EXPECT_EQ(history_kind(0), -1);
    // The longest line kept is one byte short of HISTORY_LINE_SIZE; a line of the full size is
    // refused whole, not cut.
    std::string longest(HISTORY_LINE_SIZE - 1, 'x');
    std::string too_long(HISTORY_LINE_SIZE, 'y');
    history_add(kind, "", 0);
    history_add(kind, longest.c_str(), int(longest.size()));
    history_add(kind, too_long.c_str(), int(too_long.size()));
    // history_kind gives -1 for an unknown character, so adding under it must store nothing.
    history_add(-1, "x", 1);
    EXPECT_EQ(history_line(kind, 1), longest);
    EXPECT_EQ(history_line(kind, 2), nullptr);
}

}  // namespace
}  // namespace morak
