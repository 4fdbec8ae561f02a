// Digraph lookup, the digraph command (add, replace, remove, errors), the listing and the
// mkexrc lines.
#include "screen/digraph.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ex/table.h"
#include "main/entry.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/message.h"
#include "term/term.h"
#include "test_support.h"

namespace morak {
namespace {

class DigraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        opt_pcbios = 0;
        edit_mode = EX_MODE;
        screen_cols = 80;
        output_fill = 0;
        load_builtin_digraphs();
        opt_digraph = 1;
    }
    // What the command wrote to the screen since the last call.
    std::string output() { return screen.take_raw(); }

    test::CapturedOutput screen;
};

TEST_F(DigraphTest, LookupSortsThePairAndFallsBackToTheTypedKey) {
    struct Case { int existing, typed, expected; };
    const Case cases[] = {
        {'a', '\'', static_cast<signed char>(0xA0)},
        {'\'', 'a', static_cast<signed char>(0xA0)},  // either order
        {'C', ',', static_cast<signed char>(0x80)},   // first of the table
        {'^', '_', static_cast<signed char>(0xFF)},   // last of the table
        {'a', 'b', 'b'},                              // not a digraph
    };
    for (const Case& c : cases)
        EXPECT_EQ(digraph_lookup(c.existing, c.typed), c.expected)
            << char(c.existing) << char(c.typed);
    opt_digraph = 0;
    EXPECT_EQ(digraph_lookup('a', '\''), '\'');
}

TEST_F(DigraphTest, BuiltinTableIsLoadedInOrderAndNotUserDefined) {
    ASSERT_EQ(digraph_list.size(), size_t(BUILTIN_DIGRAPHS));
    EXPECT_EQ(digraph_list[0].result, 0x80);
    EXPECT_EQ(digraph_list[27].result, 0xA0);  // a' follows U"
    EXPECT_EQ(digraph_list[76].result, 0xFF);
    for (const Digraph& d : digraph_list) EXPECT_EQ(d.user_defined, 0);
    EXPECT_EQ(user_digraphs, 1);
}

TEST_F(DigraphTest, CommandAddsReplacesAndRemoves) {
    struct Case {
        int bang;
        const char* text;
        int a, b;             // the pair to look up afterwards
        int expected;         // its lookup result as a byte
        const char* message;  // expected message, "" when none
    };
    const Case cases[] = {
        {0, "xy 5",  'x', 'y', 0xB5, ""},  // high bit added without "!"
        {1, "xy 5",  'x', 'y', 0x35, ""},  // as typed with "!"
        {0, "yx\t5", 'x', 'y', 0xB5, ""},  // reversed pair, a tab before the result
        {0, "a' X",  'a', '\'', 0xD8, ""}, // a built-in pair redefined
        {0, "'a",    'a', '\'', '\'', ""}, // removed, named in the other order
        {0, "qz",    'q', 'z', 'z', "qz not a digraph"},
        {0, "q",     'q', 'z', 'z', "Digraphs must be composed of two characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        message_text[0] = 0;
        char text[16];
        std::snprintf(text, sizeof text, "%s", c.text);
        cmd_digraph(0, 0, CODE_DIGRAPH, c.bang, text);
        EXPECT_EQ(digraph_lookup(c.a, c.b) & 0xFF, c.expected);
        EXPECT_STREQ(message_text, c.message);
        output();
    }
}

TEST_F(DigraphTest, RedefiningABuiltinKeepsItsPlaceAndMarksItUserDefined) {
    digraph_command(0, "a'X");
    ASSERT_EQ(digraph_list.size(), size_t(BUILTIN_DIGRAPHS));
    EXPECT_EQ(digraph_list[27].result, 0xD8);
    EXPECT_EQ(digraph_list[27].user_defined, 1);
}

TEST_F(DigraphTest, ListingShowsUserEntriesOrAllWithBang) {
    digraph_command(1, "xyZ");
    digraph_command(1, "");
    std::string all = output();
    // Pairs in stored order; eleven 7-column cells fit an 80-column row, so 78 entries take
    // eight rows.
    EXPECT_EQ(all.substr(0, 79), "   ,C \x80   \"u \x81   'e \x82   ^a \x83   \"a \x84   `a \x85"
                                 "   @a \x86   ,c \x87   ^e \x88   \"e \x89   `e \x8a\n\r");
    EXPECT_EQ(all.substr(all.size() - 18), "   ^_ \xff\n\r   xy Z\n\r");
    int rows = 0;
    for (char c : all) rows += c == '\n';
    EXPECT_EQ(rows, 8);

    digraph_command(0, "");
    EXPECT_EQ(output(), "   xy Z\n\r");
}

TEST_F(DigraphTest, WrittenLinesReadBackToTheSameEntries) {
    digraph_command(0, "xy5");
    digraph_command(1, "a'!");
    std::string name = ::testing::TempDir() + "digraphs.rc";
    int fd = file_open(name.c_str(), OPEN_WRITE, false);
    ASSERT_GE(fd, 0);
    write_digraphs(fd);
    file_close(fd);

    char text[100] = {};
    fd = file_open(name.c_str(), OPEN_READ, false);
    long n = file_read(fd, text, sizeof text - 1);
    file_close(fd);
    ASSERT_EQ(std::string(text, n), "digraph! 'a !\ndigraph! xy \xb5\n");

    digraph_list.clear();
    digraph_command(1, text + 9);
    digraph_command(1, text + 23);
    EXPECT_EQ(digraph_lookup('a', '\''), '!');
    EXPECT_EQ(digraph_lookup('x', 'y') & 0xFF, 0xB5);
}

}  // namespace
}  // namespace morak
