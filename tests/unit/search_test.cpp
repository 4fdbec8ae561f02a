// Forward and backward searches over a small text: wrapping, line offsets, "\=", and
// matches on the second byte of a two-byte character.
#include "visual/search.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "main/entry.h"
#include "options/options.h"
#include "screen/message.h"
#include "store_fixture.h"
#include "test_support.h"
#include "visual/loop.h"

namespace morak {
namespace {

// Line 4 is a two-byte character whose second byte is "A", then a plain "A".
const char* const TEXT =
    "one two three\n"
    "the other\n"
    "x two y two\n"
    "\xb0" "AA\n"
    "end\n";

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::pattern_defaults();
        opt_wrapscan = 1;
        opt_warn = 1;
        last_search.reset();  // each test starts with no remembered pattern
        open_store(TEXT);
    }
    void TearDown() override { close_store(); }

    // "line:offset" of the result (or "0") and the message shown, for a search given as
    // typed at the "/" and "?" keys: its first byte says the direction.
    static std::string search(int line, int offset, const char* typed) {
        char text[64];
        std::snprintf(text, sizeof text, "%s", typed);
        message_text[0] = '\0';
        Mark start = make_mark(line, offset);
        Mark m = typed[0] == '?' ? search_key_backward(start, text) : search_key_forward(start, text);
        std::string r = m ? std::to_string(mark_line(m)) + ":" + std::to_string(mark_offset(m))
                          : "0";
        if (message_text[0]) r += std::string(" ") + message_text;
        return r;
    }
};

TEST_F(SearchTest, SearchTable) {
    struct Case {
        int         wrapscan;
        int         line, offset;  // start
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {
        // wrap line off  typed           expected
        {1, 1, 0,  "/two",          "1:4"},
        {1, 1, 4,  "/two",          "3:2"},                // not the match at the start itself
        {1, 3, 8,  "/two",          "1:4 (wrapped)"},
        {1, 3, 0,  "/x",            "3:0 (wrapped)"},      // the match at the start, after a wrap
        {0, 3, 8,  "/two",          "0 Hit bottom without finding RE"},
        {1, 1, 0,  "/zzz",          "0 Not found"},
        {1, 1, 12, "/t",            "2:0"},                // from a line's last byte: next line
        {1, 1, 1,  "/^t",           "2:0"},                // "^" only at a line's first byte
        {1, 1, 0,  "/\\<the\\>",    "2:0"},
        {1, 1, 0,  "/t\\=hree",     "1:9"},
        {1, 1, 0,  "/two/+1",       "2:0"},
        {1, 1, 0,  "/y/-2",         "1:0"},
        {1, 1, 0,  "/two/-5",       "0 search offset too big"},
        {1, 1, 0,  "/two/+99999999999999999999", "0 search offset too big"},
        {1, 3, 0,  "/A",            "4:2"},                // never on a second byte
        {1, 3, 10, "?two",          "3:8"},
        {1, 3, 8,  "?two",          "3:2"},
        {1, 1, 0,  "?three",        "1:8 (wrapped)"},
        {0, 1, 0,  "?three",        "0 Hit bottom without finding RE"},
        {1, 1, 0,  "?zzz",          "0 Not found"},
        {1, 5, 0,  "?two?+1",       "4:0"},
        {1, 5, 0,  "?two?-9",       "0 search offset too big"},
        {1, 4, 2,  "?A",            "4:2 (wrapped)"},      // 4:1 is a second byte
        {1, 5, 0,  "?t\\=wo",       "3:9"},
        {1, 5, 0,  "?o*",           "4:0"},                // an empty match ends the scan
        {1, 2, 0,  "?$",            "1:13"},
    };
    for (const Case& c : cases) {
        opt_wrapscan = static_cast<unsigned char>(c.wrapscan);
        EXPECT_EQ(search(c.line, c.offset, c.typed), c.expected)
            << c.typed << " from " << c.line << ":" << c.offset << " wrapscan " << c.wrapscan;
    }
}

TEST_F(SearchTest, RepeatsUseTheLastPatternWithoutItsOffset) {
    EXPECT_EQ(search(1, 0, ""), "0 No previous expression");
    EXPECT_EQ(search(1, 0, "/two/+1"), "2:0");
    EXPECT_EQ(search_forward_dir, 1);
    Mark m = search_forward(make_mark(1, 4), nullptr);
    EXPECT_EQ(m, make_mark(3, 2));
    m = search_backward(m, nullptr);
    EXPECT_EQ(m, make_mark(1, 4));
    EXPECT_EQ(search_forward_dir, 0);
    EXPECT_EQ(search(1, 0, "/"), "1:4");                   // "/" alone: the previous source
}

TEST_F(SearchTest, CursorWordIsSearchedAsItsLetters) {
    cursor = make_mark(2, 6);                              // inside "other"
    EXPECT_EQ(search(1, 0, "/\\<\\@\\>"), "2:4");
    cursor = make_mark(2, 3);                              // on the blank
    EXPECT_EQ(search(1, 0, "/\\@"), "0 RE error: cursor not on word");
}

TEST_F(SearchTest, AFailedCompileLeavesNoPattern) {
    EXPECT_EQ(search(1, 0, "/two"), "1:4");
    EXPECT_EQ(search(1, 0, "/a\\("), "0 RE error: Not enough \\)s");
    EXPECT_FALSE(last_search);
    EXPECT_EQ(search(1, 0, ""), "0 No previous expression");
}

TEST_F(SearchTest, OnlyALineOffsetMakesTheMoveLineWise) {
    extra_move_flags = 0;
    EXPECT_EQ(search(1, 0, "/other/"), "2:4");
    EXPECT_EQ(extra_move_flags & KF_LINEWISE, 0);
    EXPECT_EQ(search(1, 0, "/other/+1"), "3:0");
    EXPECT_EQ(extra_move_flags & KF_LINEWISE, KF_LINEWISE);
}

}  // namespace
}  // namespace morak
