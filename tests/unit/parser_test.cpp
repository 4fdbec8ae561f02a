// The ex parser: the end of a pattern, addresses, and the checks and splitting of command
// lines, on a small text loaded from a file.
#include "ex/parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "main/entry.h"
#include "options/options.h"
#include "regex/regex.h"
#include "screen/message.h"
#include "screen/redraw.h"
#include "store_fixture.h"
#include "visual/loop.h"

namespace morak {
namespace {

TEST(FindPatternEnd, CutsThePatternAtItsClosingDelimiter) {
    struct Case {
        const char* text;
        const char* pattern;  // what remains after the opening delimiter
        const char* rest;     // what the result points at
    };
    const Case cases[] = {
        {"/abc/def", "abc", "def"},
        {"/abc", "abc", ""},             // no closing delimiter: the final NUL
        {"/a\\/b/c", "a\\/b", "c"},      // an escaped delimiter does not close
        {"/pat[/]x/y", "pat[/]x", "y"},  // nor does one inside brackets
        {"/a\\[/b", "a\\[", "b"},        // an escaped "[" opens no bracket
        {"/[abc", "[abc", ""},           // an unclosed bracket runs to the end
        {"/[]/x", "[]", "x"},
        {"?x?y", "x", "y"},
        {",a,b", "a", "b"},              // any character delimits
        {"/a\\", "a\\", ""},             // a final backslash escapes nothing
        {"//", "", ""},
        {"/", "", ""},
    };
    for (const Case& c : cases) {
        char text[64];
        std::snprintf(text, sizeof text, "%s", c.text);
        char* rest = find_pattern_end(text);
        EXPECT_STREQ(text + 1, c.pattern) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
        EXPECT_TRUE(rest >= text && rest <= text + std::strlen(c.text)) << c.text;
    }
}

// Five lines in a fresh temp file, in ex mode, with the cursor inside line 2.
class ExText : public ::testing::Test {
protected:
    void SetUp() override {
        edit_mode = EX_MODE;
        build_char_classes(opt_flipcase);
        open_store("one\ntwo\nthree\nfour\nfive\n");
        cursor = make_mark(2, 1);
        message_text[0] = '\0';
    }
    void TearDown() override { close_store(); }

    int run(const char* line) {
        std::snprintf(buffer, sizeof buffer, "%s", line);
        return run_ex_command(buffer, '\\');
    }
    char buffer[160];
};

TEST_F(ExText, AddressesGiveLinesAndKeepOffsets) {
    marks[0] = make_mark(3, 2);
    struct Case {
        const char* text;
        Mark mark;            // 0: the address fails
        const char* rest;     // what follows the address
        const char* message;  // the message shown, "" for none
    };
    const Case cases[] = {
        {".", make_mark(2, 1), "", ""},
        {"$", make_mark(5, 0), "", ""},
        {"3d", make_mark(3, 0), "d", ""},
        {" 3", make_mark(3, 0), "", ""},
        {"+", make_mark(3, 1), "", ""},     // line offsets keep the byte offset
        {"-", make_mark(1, 1), "", ""},
        {"+0", make_mark(3, 1), "", ""},    // 0 counts as 1
        {"++", make_mark(4, 1), "", ""},
        {"$-1", make_mark(4, 0), "", ""},
        {"3;+1", make_mark(4, 0), "", ""},  // ";" continues from the first address
        {"'a", make_mark(3, 2), "", ""},
        {"'a+1p", make_mark(4, 2), "p", ""},
        {"/f/", make_mark(4, 0), "", ""},
        {"?o?x", make_mark(1, 0), "x", ""},
        {"x", make_mark(2, 1), "x", ""},    // no address: the default stays
        {"6", 0, "", "Invalid line number -- must be from 1 to 5"},
        {"99999999999999999999", 0, "", "Invalid line number -- must be from 1 to 5"},
        {"$+1", 0, "", "Invalid line number -- must be from 1 to 5"},
        {"-5", 0, "", "Invalid line number -- must be from 1 to 5"},
        {"9-5", make_mark(4, 0), "", ""},   // a number past the end, brought back by an offset
        {"$+1+1", 0, "+1", ""},             // a failed base only rings the bell
        {"0", 0, "", ""},
        {"'b", 0, "", "mark 'b is unset"},
    };
    for (const Case& c : cases) {
        char text[64];
        std::snprintf(text, sizeof text, "%s", c.text);
        message_text[0] = '\0';
        Mark mark = cursor;
        char* rest = parse_address(text, mark);
        EXPECT_EQ(mark, c.mark) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
        EXPECT_STREQ(message_text, c.message) << c.text;
    }
}

TEST_F(ExText, BarSplitsCommandsUnlessQuoted) {
    EXPECT_EQ(run("ka|1d"), 1);  // delete asks for autoprint
    EXPECT_EQ(store_text(), "two\nthree\nfour\nfive\n");
    EXPECT_EQ(marks[0], make_mark(1, 1));  // the mark moved up with its line
    EXPECT_EQ(run("k b\\|1d"), 0);  // the quoted bar stays in the argument "b|1d"
    EXPECT_STREQ(message_text, "Invalid mark name");
    EXPECT_EQ(store_text(), "two\nthree\nfour\nfive\n");
}

TEST_F(ExText, AddressOnlyMovesTheCursor) {
    run("4");
    EXPECT_EQ(cursor, make_mark(4, 0));
    run("0");
    EXPECT_EQ(cursor, make_mark(1, 0));
    run("2,3");  // a range without a command prints, which leaves the cursor on its end
    EXPECT_EQ(cursor, make_mark(3, 0));
}

TEST_F(ExText, VisibleRegionIsTheDefaultRange) {
    visible_mark = make_mark(4, 0);
    run("  d");  // blanks before the name are no address
    EXPECT_EQ(store_text(), "one\nfive\n");
    EXPECT_EQ(visible_mark, 0);
}

TEST_F(ExText, TypedAddressOverridesTheVisibleRegion) {
    visible_mark = make_mark(4, 0);
    run("1d");
    EXPECT_EQ(store_text(), "two\nthree\nfour\nfive\n");
}

TEST_F(ExText, ChangeThroughTheVisibleRegionSkipsTheRest) {
    visible_mark = make_mark(3, 0);
    run("d|1d");
    EXPECT_STREQ(message_text, "Skipping \"1d\" after visible mark lost");
    EXPECT_EQ(store_text(), "one\nfour\nfive\n");
    EXPECT_EQ(visible_mark, 0);
}

TEST_F(ExText, FailedCheckKeepsTheVisibleRegion) {
    visible_mark = make_mark(3, 0);
    run("d x y");
    EXPECT_STREQ(message_text, "Too many arguments to \"delete\" command.");
    EXPECT_EQ(visible_mark, make_mark(3, 0));
    EXPECT_EQ(store_text(), "one\ntwo\nthree\nfour\nfive\n");
}

TEST_F(ExText, FileNameExpansionNeedsNames) {
    orig_name[0] = prev_orig_name[0] = '\0';
    run("r %");
    EXPECT_STREQ(message_text, "No filename to substitute for %");
    run("r #");
    EXPECT_STREQ(message_text, "No filename to substitute for #");
}

TEST_F(ExText, SaferRefusesUnsafeCommandsAndPrograms) {
    opt_safer = 1;
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"ex", "command \"ex\" is unsafe"},
        {"vi", "command \"vi\" is unsafe"},
        {"n", "command \"n\" is unsafe"},
        {"w", "command \"w\" is unsafe"},
        {"file x", "command \"file\" is unsafe"},
        {"ta x", "command \"ta\" is unsafe"},
        {"map x y", "command \"map\" is unsafe"},
        {"sh", "command \"sh\" is unsafe"},
        {"!ls", "command \"!\" is unsafe"},
        {"r !ls", "unsafe to run external program"},
        {"r *.c", "wildcard expansion is unsafe"},
    };
    for (const Case& c : cases) {
        message_text[0] = '\0';
        run(c.line);
        EXPECT_STREQ(message_text, c.message) << c.line;
    }
    EXPECT_EQ(store_text(), "one\ntwo\nthree\nfour\nfive\n");
}

TEST_F(ExText, AnArgumentStartingWithGreaterThanIsNotExpanded) {
    run("r >x*");  // expanded, the name would have gone to the wildcard program
    EXPECT_STREQ(message_text, "Can't open \">x*\"");
}

TEST_F(ExText, WithoutLinesOnlyStartupCommandsRun) {
    close_store();
    line_count = 0;
    opt_autoindent = 0;
    run("set ai");
    EXPECT_EQ(opt_autoindent, 1);
    run("d");
    EXPECT_STREQ(message_text, "Can't use the \"delete\" command in a morak.rc file");
    run("1d");  // no addresses are read either: "1" is taken as the command name
    EXPECT_STREQ(message_text, "Unknown command \"1\"");
}

}  // namespace
}  // namespace morak
