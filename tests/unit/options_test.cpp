// The option table, set (values, negation, quoting, rejections), the display of set, the
// lines of mkexrc, start-up defaults from the environment, and the if/then/else conditions.
#include "options/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "ex/option_cmds.h"
#include "ex/table.h"
#include "main/entry.h"
#include "screen/message.h"
#include "platform/platform.h"
#include "store/blocks.h"
#include "store/files.h"
#include "store/lines.h"
#include "term/term.h"
#include "term/termcap.h"
#include "test_support.h"

namespace morak {
namespace {

// The options, screen size and environment these tests touch are process-wide, and SetUp resets
// only a few of them. A test therefore has to put any other global it depends on into a known
// state before acting.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        edit_mode = EX_MODE;
        opt_pcbios = 0;
        screen_rows = 25;
        screen_cols = 80;
        // The letter tables are built from the flipcase pairs, so they are rebuilt here before a
        // test asks whether a byte is a letter.
        build_char_classes(opt_flipcase);
    }

    // Screen output since the last call.
    std::string output() { return messages.take(); }

    // set_options takes a writable char pointer, which a string literal or c_str() cannot supply.
    // The argument is therefore copied into a vector and given its terminating zero by hand.
    void set(const std::string& argument) {
        std::vector<char> text(argument.begin(), argument.end());
        text.push_back(0);
        set_options(text.data());
    }

    // Runs an ex handler on a modifiable copy of its argument.
    static void run(void (*handler)(Mark, Mark, int, int, char*), int code, const std::string& argument) {
        // Both marks and the second number are passed as zero. The code matters because one
        // handler serves several commands: cmd_if takes CODE_IF, CODE_AND and CODE_OR, and
        // cmd_then takes CODE_THEN and CODE_ELSE.
        std::vector<char> text(argument.begin(), argument.end());
        text.push_back(0);
        handler(0, 0, code, 0, text.data());
    }

    test::CapturedOutput messages;
};

// Names and abbreviations go into one set, so a clash between one option's name and another's
// abbreviation fails as surely as two equal names. Without that uniqueness a lookup could return
// the wrong row.
TEST_F(OptionsTest, EveryNameAndAbbreviationFindsItsOwnRow) {
    std::set<std::string> seen;
    int rows = 0;
    for (OptionEntry* o = option_table; o->name; ++o, ++rows) {
        EXPECT_TRUE(seen.insert(o->name).second) << o->name;
        // A row may repeat its name as its abbreviation. Inserting it a second time would count as
        // a duplicate, so it is skipped here, though both lookups below still run.
        if (std::string(o->abbreviation) != o->name) {
            EXPECT_TRUE(seen.insert(o->abbreviation).second) << o->abbreviation;
        }
        EXPECT_EQ(find_option(o->name), o);
        EXPECT_EQ(find_option(o->abbreviation), o);
        // For a string option, value points at the text itself. The length must stay strictly
        // below capacity to leave a byte for the terminating zero.
        if (o->type == OPT_STRING) {
            EXPECT_LT(std::strlen(static_cast<char*>(o->value)), o->capacity) << o->name;
        }
    }
    // The loop stops at the row with a null name, so OPTION_COUNT must not include that end
    // marker.
    EXPECT_EQ(rows, OPTION_COUNT);
    // The timeout row shares its storage with opt_keytime, which is why timeout and notimeout
    // leave 1 and 0 in that number in the cases below.
    EXPECT_EQ(find_option("timeout")->value, &opt_keytime.value);
}

// One set argument: the state it starts from, the messages it gives and what it leaves.
struct SetCase {
    // A borrowed pointer, so text built at run time must outlive the table.
    const char* argument;
    // Runs after the common reset, so what it assigns overrides the defaults.
    std::function<void()> before;
    // The whole expected output. An empty string means that the argument must be accepted or
    // ignored silently.
    const char* messages;
    // Checks the resulting state and may also undo what before did, as the first bogus case does
    // by putting temp_fd back to -1.
    std::function<bool()> after;
};

// Arguments are handled left to right, and a rejected one does not stop the rest: "ts=0 sw=4"
// reports ts and still sets shiftwidth to 4. Order counts too, since in "safer sh=/x" the first
// word is already in force when sh is refused.
TEST_F(OptionsTest, SetAssignsNegatesAndRejectsWithTheRightMessages) {
    auto none = [] {};
    // 300 characters exceed the 256-byte limit on tags, so the case must leave the old value whole
    // rather than store a shortened one.
    const std::string long_value(300, 'x');
    const std::string long_set = "tags=" + long_value;
    // Two rows show the quoting rules. Inside quotes, a backslash before a quote gives a plain
    // quote, so the paragraphs value becomes a b"c. Without quotes, a backslash before a blank
    // keeps the blank in the value, while one before x stays, giving a b\x.
    const SetCase cases[] = {
        {"noai",        [] { opt_autoindent = 1; }, "", [] { return opt_autoindent == 0; }},
        {"ai",          [] { opt_autoindent = 0; }, "", [] { return opt_autoindent == 1 && (find_option("ai")->flags & OPT_SET); }},
        {"negai",       [] { opt_autoindent = 1; }, "", [] { return opt_autoindent == 0; }},
        {"negai",       [] { opt_autoindent = 0; }, "", [] { return opt_autoindent == 1; }},
        {"novice",      none, "", [] { return opt_novice == 1 && opt_report.value == 1 && opt_showmode == 1 && opt_magic == 0; }},
        {"nonovice",    [] { opt_novice = 1; }, "", [] { return opt_novice == 0; }},
        {"ts=12",       none, "", [] { return opt_tabstop.value == 12 && (find_option("ts")->flags & OPT_SET); }},
        {"ts=0",        none, "option \"ts\" must have a value between 1 and 40\n", [] { return opt_tabstop.value == 8; }},
        {"ts=41",       none, "option \"ts\" must have a value between 1 and 40\n", [] { return opt_tabstop.value == 8; }},
        {"ts=x",        none, "option \"ts\" must have a numeric value\n", [] { return opt_tabstop.value == 8; }},
        {"ts=00",       none, "option \"ts\" must have a value between 1 and 40\n", [] { return opt_tabstop.value == 8; }},
        {"ts",          none, "option \"ts\" must be given a value\n", [] { return opt_tabstop.value == 8; }},
        {"ai=1",        none, "option \"[no]ai\" is boolean\n", [] { return opt_autoindent == 0; }},
        {"term=vt100",  none, "option \"term\" can't be altered\n", [] { return std::string(opt_term) == "?"; }},
        {"noterm",      none, "option \"term\" can't be altered\n", [] { return true; }},
        {"safer sh=/x", none, "option \"sh\" is unsafe\n", [] { return std::string(opt_shell) == "/bin/sh" && opt_safer; }},
        {"nosafer",     [] { opt_safer = 1; }, "option \"safer\" is unsafe\n", [] { return opt_safer == 1; }},
        {"dir=/x",      [] { line_count = 1; }, "option \"dir\" can only be set in a morak.rc file\n", [] { return std::string(opt_directory) == "/tmp"; }},
        {"dir=/x",      [] { line_count = 0; }, "", [] { return std::string(opt_directory) == "/x"; }},
        {"window=25",   none, "option \"window\" must have a value between 0 and 24\n", [] { return opt_window.value == 0; }},
        {"window=24",   none, "", [] { return opt_window.value == 24; }},
        {"bogus ai",    [] { temp_fd = 99; }, "invalid option name \"bogus\"\n", [] { temp_fd = -1; return opt_autoindent == 1; }},
        {"bogus ai",    none, "", [] { return opt_autoindent == 1; }},
        {"ts=0 sw=4",   none, "option \"ts\" must have a value between 1 and 40\n", [] { return opt_shiftwidth.value == 4; }},
        {"para=\"a b\\\"c\" ts=4", none, "", [] { return std::string(opt_paragraphs) == "a b\"c" && opt_tabstop.value == 4; }},
        {"sect=a\\ b\\x",          none, "", [] { return std::string(opt_sections) == "a b\\x"; }},
        {"notimeout",   none, "", [] { return opt_keytime.value == 0; }},
        {"timeout",     [] { opt_keytime.value = 0; }, "", [] { return opt_keytime.value == 1; }},
        {"lines=40 co=100", none, "", [] { return screen_rows == 40 && screen_cols == 100; }},
        {"ro",          none, "", [] { return (file_flags & FILE_READONLY) != 0; }},
        {long_set.c_str(), none, "option \"tags\" must be shorter than 256 bytes\n", [] { return std::string(opt_tags) == "tags"; }},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.argument);
        // Each case starts from the defaults it touches.
        opt_autoindent = 0; opt_novice = 0; opt_report.value = 5; opt_showmode = 0; opt_magic = 1;
        // These assignments bypass set, so they restore values without producing messages or
        // touching the OPT_SET marks.
        opt_tabstop.value = 8; opt_shiftwidth.value = 8; opt_safer = 0; opt_window.value = 0;
        opt_lines.value = 25; opt_columns.value = 80; opt_keytime.value = 2; file_flags = 0; opt_readonly = 0;
        std::snprintf(opt_directory, sizeof opt_directory, "/tmp");
        std::snprintf(opt_shell, sizeof opt_shell, "/bin/sh");
        std::snprintf(opt_tags, sizeof opt_tags, "tags");
        // The directory can be changed only while no lines are loaded. Zero permits it, and the
        // case that expects a refusal raises the count to 1 in before.
        line_count = 0;
        c.before();
        // Drops anything printed during preparation, so the comparison below sees only what this
        // argument produced.
        output();
        set(c.argument);
        EXPECT_EQ(output(), c.messages);
        EXPECT_TRUE(c.after());
    }
}

// The character mode starts from the locale's character set; set changes it, and with it
// whether the flipcase pairs (code-page bytes) are letters.
TEST_F(OptionsTest, Utf8StartsFromTheLocale) {
    // "C" comes last on purpose for what follows: the loop ends with UTF-8 off, so the first set
    // after it is a real change.
    const std::pair<const char*, int> locales[] = {{"C.UTF-8", 1}, {"C", 0}};
    for (const auto& [locale, utf8] : locales) {
        SCOPED_TRACE(locale);
        // LC_ALL takes precedence over LANG and the other LC_ variables, so the result does not
        // depend on the locale of whoever runs the tests.
        setenv("LC_ALL", locale, 1);
        init_options();
        EXPECT_EQ(opt_utf8, utf8);
        EXPECT_EQ(terminal_utf8, utf8);
        // In UTF-8 the byte 0x87 can only continue a multibyte character, so it cannot be a letter
        // alone. In the code-page mode it belongs to a flipcase pair and counts as lower case.
        EXPECT_EQ(is_lower(0x87), !utf8);
    }
    set("utf8");
    // This fails if set changes the option but leaves the character classes as init_options built
    // them.
    EXPECT_FALSE(is_lower(0x87));
    set("noutf8");
    EXPECT_TRUE(is_lower(0x87));
    setenv("LC_ALL", "C", 1);
}

TEST_F(OptionsTest, SetWithoutArgumentShowsTheOptionsMarkedSetOnOneRow) {
    // The name is written straight into the buffer because set refuses to alter term.
    std::snprintf(opt_term, sizeof opt_term, "ansi");
    run(cmd_set, 43, "");
    EXPECT_EQ(output(), "columns=80   lines=25   nopcbios  term=\"ansi\"  \n");
}

TEST_F(OptionsTest, SetAllFillsColumnsInTableOrderWithinTheScreenWidth) {
    // This value has 24 characters, more than the display shows. The listing is expected to keep
    // the first 14 and add three dots.
    std::snprintf(opt_tags, sizeof opt_tags, "a-rather-long-tags-value");
    // Two widths force different numbers of columns, so the layout cannot pass by suiting one
    // screen size only.
    for (int width : {80, 40}) {
        SCOPED_TRACE(width);
        screen_cols = width;
        output();
        run(cmd_set, 43, "all");
        std::string shown = output();

        std::vector<std::string> rows;
        // Each pass takes the text up to the next newline. Anything after the last newline would
        // not become a row.
        for (std::size_t start = 0, end; (end = shown.find('\n', start)) != std::string::npos; start = end + 1) {
            rows.push_back(shown.substr(start, end - start));
        }
        // Fatal on failure, because words[0] is read below and needs at least one row.
        ASSERT_FALSE(rows.empty());
        // Rows must stay at least two cells short of the width: at most 78 characters on an
        // 80-column screen and 38 on a 40-column one.
        for (const std::string& row : rows) EXPECT_LT(row.size(), static_cast<std::size_t>(width - 1)) << row;

        // Reading the words column by column gives the table in order.
        std::vector<std::vector<std::string>> words(rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // Extraction splits at blanks, so a value containing one would count as two words and
            // upset the total checked below.
            std::istringstream in(rows[r]);
            for (std::string w; in >> w;) words[r].push_back(w);
        }
        std::vector<std::string> order;
        // The listing fills downwards, so the first row has as many words as any other. With five
        // options in two rows, the rows hold 1 3 5 and 2 4, and reading down the columns gives 1
        // to 5 again.
        for (std::size_t c = 0; c < words[0].size(); ++c) {
            for (std::size_t r = 0; r < rows.size(); ++r) {
                // Later rows may be a word shorter when the last column is not full.
                if (c < words[r].size()) order.push_back(words[r][c]);
            }
        }
        // Fatal on failure, since the fixed positions below would otherwise index past the end.
        ASSERT_EQ(order.size(), static_cast<std::size_t>(OPTION_COUNT));
        EXPECT_EQ(order[0], "noautoindent");
        EXPECT_EQ(order[1], "autoprint");
        EXPECT_EQ(order[5], "cc=\"cc\"");
        EXPECT_EQ(order[7], "columns=80");
        EXPECT_NE(std::find(order.begin(), order.end(), "tags=\"a-rather-long-...\""), order.end());
        EXPECT_EQ(order.back(), "nowriteany");
    }
}

TEST_F(OptionsTest, SavedLinesAreReadBackByTheSameValues) {
    set("ts=4 noai tags=\"x \\\"y\\\\\" lines=30 list crlf");
    output();
    std::string path = ::testing::TempDir() + "options_saved";
    int fd = file_open(path.c_str(), OPEN_WRITE, false);
    ASSERT_GE(fd, 0);
    // The saver writes to a descriptor that the caller opened and must close. Closing it before
    // the read makes the file complete.
    save_options(fd);
    file_close(fd);

    int in = file_open(path.c_str(), OPEN_READ, false);
    char bytes[1024];
    long n = file_read(in, bytes, sizeof bytes);
    file_close(in);
    file_delete(path.c_str());
    // Saved lines use full names in table order, whatever order they were set in, so noai comes
    // out as noautoindent. The changed lines=30 is absent: the screen size is not saved.
    EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(n)),
              "set noautoindent\nset crlf\nset list\nset tabstop=4  \nset tags=\"x \\\"y\\\\\"\n");

    // Both values are moved away from the saved ones first, otherwise the check would pass even if
    // reading back did nothing. The arguments that follow are the saved text after the word set,
    // including the blanks behind the number.
    opt_tabstop.value = 8;
    std::snprintf(opt_tags, sizeof opt_tags, "tags");
    set("tabstop=4  ");
    set("tags=\"x \\\"y\\\\\"");
    EXPECT_EQ(opt_tabstop.value, 4);
    EXPECT_STREQ(opt_tags, "x \"y\\");
}

TEST_F(OptionsTest, StartupDefaultsComeFromTheEnvironment) {
    struct Case {
        // Holds borrowed pointers, so the long strings below are declared before the table and
        // outlive it. The first name also labels a failure.
        std::vector<std::pair<const char*, const char*>> env;
        std::function<bool()> expect;
    };
    const std::string too_long(80, 'x');
    // The directory holds any path; a value no path can be is refused with a message.
    const std::string long_path = "/" + std::string(200, 'd'), no_path = "/" + std::string(PATH_SIZE, 'd');
    // Numbers are read leniently: " +40x" gives 40. Sizes that are too small are ignored, leaving
    // 25 by 80, while 300 is cut to 96 rows and 255 columns. The scroll values fit half the rows
    // less one: 40 gives 19 and 25 gives 11. TMP wins over TEMP, and a TMP that is too long leaves
    // the default without trying TEMP.
    const Case cases[] = {
        {{{"TMP", long_path.c_str()}}, [&] { return opt_directory == long_path && message_text[0] == '\0'; }},
        {{{"TMP", no_path.c_str()}, {"TEMP", "/t2"}},
         [] { return std::string(opt_directory) == "/tmp" &&
                     std::string(message_text) == "option \"directory\" must be shorter than 4096 bytes"; }},
        {{{"COMSPEC", "/bin/bash"}}, [] { return std::string(opt_shell) == "/bin/bash"; }},
        {{{"COMSPEC", too_long.c_str()}}, [] { return std::string(opt_shell) == "/bin/sh"; }},
        {{{"TMP", "/t1"}, {"TEMP", "/t2"}}, [] { return std::string(opt_directory) == "/t1"; }},
        {{{"TEMP", "/t2"}}, [] { return std::string(opt_directory) == "/t2"; }},
        {{{"LINES", " +40x"}, {"COLUMNS", "100"}},
         [] { return screen_rows == 40 && screen_cols == 100 && opt_lines.value == 40 && opt_columns.value == 100 &&
                     opt_scroll.value == 19 && opt_window.max == 40 && opt_nearscroll.value == 40; }},
        {{{"LINES", "4"}, {"COLUMNS", "30"}}, [] { return screen_rows == 25 && screen_cols == 80 && opt_scroll.value == 11; }},
        {{{"LINES", "300"}, {"COLUMNS", "300"}},
         [] { return screen_rows == 96 && screen_cols == 255 && opt_lines.value == 96 && opt_columns.value == 255; }},
        {{{"TERM", "pcbios"}}, [] { return opt_pcbios == 1 && std::string(opt_term) == "pcbios" && opt_flash == 0 &&
                                           !(find_option("flash")->flags & OPT_CAN_SET); }},
        {{{"TERM", "ansi"}}, [] { return opt_pcbios == 0 && std::string(opt_term) == "ansi"; }},
    };
    for (const Case& c : cases) {
        // The variables are cleared on each pass, so neither the runner's own environment nor the
        // previous case can supply a value.
        for (const char* name : {"COMSPEC", "TMP", "TEMP", "LINES", "COLUMNS", "TERM"}) unsetenv(name);
        for (auto [name, value] : c.env) setenv(name, value, 1);
        std::snprintf(opt_shell, sizeof opt_shell, "/bin/sh");
        std::snprintf(opt_directory, sizeof opt_directory, "/tmp");
        message_text[0] = '\0';
        // A size that is refused leaves the current one in place, so the defaults must be restored
        // before each start-up.
        screen_rows = 25;
        screen_cols = 80;
        opt_flash = 1;
        // Starting with the pcbios terminal turns flash off and withdraws permission to set it.
        // Restoring both keeps that case from affecting the next.
        find_option("flash")->flags |= OPT_CAN_SET;
        init_options();
        EXPECT_TRUE(c.expect()) << (c.env.empty() ? "" : c.env[0].first);
    }
}

// One condition: the state it is tested in and the flag it leaves.
struct ConditionCase {
    const char* condition;
    std::function<void()> before;
    // The expected result, 1 for true and 0 for false.
    int flag;
};

TEST_F(OptionsTest, ConditionsCompareOptionsVariablesCapabilitiesAndTheFileName) {
    // A TERMCAP value that does not begin with a slash is the entry itself, so no terminal
    // database is needed. It supplies one number, one string and one flag for the capability
    // conditions.
    setenv("TERMCAP", "xt|xterm:co#132:up=\\E[A:am:", 1);
    ASSERT_EQ(find_term_entry("xterm"), 1);
    auto none = [] {};
    // Numeric text is compared as numbers even when quoted: 12 is greater than 9, though as text
    // it would sort first. A bare variable is true when it exists, even if empty. For ts%8 the
    // remainder of 8 by 8 is 0, hence false.
    const ConditionCase cases[] = {
        {"term=\"ansi\"",  [] { std::snprintf(opt_term, sizeof opt_term, "ansi"); }, 1},
        {"term=\"ansi\"",  [] { std::snprintf(opt_term, sizeof opt_term, "vt100"); }, 0},
        {"term==\"ansi\"", [] { std::snprintf(opt_term, sizeof opt_term, "ansi"); }, 1},
        {"term!=\"ansi\"", [] { std::snprintf(opt_term, sizeof opt_term, "ansi"); }, 0},
        {"*.c",            [] { std::snprintf(orig_name, sizeof orig_name, "src/main.c"); }, 1},
        {"*.c",            [] { std::snprintf(orig_name, sizeof orig_name, "main.h"); }, 0},
        {"$MORAK_T",       [] { setenv("MORAK_T", "", 1); }, 1},
        {"$MORAK_T",       [] { unsetenv("MORAK_T"); }, 0},
        {"$MORAK_T=\"on\"", [] { setenv("MORAK_T", "on", 1); }, 1},
        {"ts<10",          none, 1},
        {"ts<=8",          none, 1},
        {"ts>8",           none, 0},
        {"ts>=8",          none, 1},
        {"ts=8",           none, 1},
        {"ts!=8",          none, 0},
        {"12>9",           none, 1},
        {"\"12\">\"9\"",   none, 1},
        {"ts%8",           none, 0},
        {"ai",             none, 0},
        {"noai",           none, 1},
        {"pcbios",         none, 0},
        {"nopcbios",       none, 1},
        {"novice",         none, 0},
        {"tags",           none, 1},
        {":co:=132",       none, 1},
        {":up:=\"\x1b[A\"", none, 1},
        {":am:",           none, 1},
        {":xn:",           none, 0},
        // A first value that fills the scratch space still leaves room for the second.
        {"$MORAK_LONG=1",  [] { setenv("MORAK_LONG", std::string(3000, 'x').c_str(), 1); }, 0},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.condition);
        opt_tabstop.value = 8;
        opt_autoindent = 0;
        c.before();
        // The flag starts as the opposite of the expected result, so a condition that never stores
        // its answer fails instead of passing by luck.
        condition_flag = 1 - c.flag;
        run(cmd_if, CODE_IF, c.condition);
        EXPECT_EQ(condition_flag, c.flag);
    }
}

TEST_F(OptionsTest, AnOperandErrorRingsTheBellAndLeavesTheFlag) {
    // With flash off and errorbells on, the bell arrives as a \a character in the captured output,
    // where it can be compared.
    opt_flash = 0;
    opt_errorbells = 1;
    // Both starting values are tried, because with one alone an error that forced the flag to that
    // value would look like one that left it untouched.
    for (int flag : {0, 1}) {
        condition_flag = static_cast<std::int16_t>(flag);
        output();
        run(cmd_if, CODE_IF, "bogus=1");
        EXPECT_EQ(output(), "invalid option name \"bogus\"\n\a");
        EXPECT_EQ(condition_flag, flag);
        // The unknown name is now the right operand, so the error arises after the left one has
        // been read successfully.
        run(cmd_if, CODE_IF, "1=bogus");
        EXPECT_EQ(condition_flag, flag);
    }
}

TEST_F(OptionsTest, AndOrCombineWithTheLastResult) {
    // The rows where the old flag decides are the telling ones: 0 AND a true condition stays 0,
    // and 1 OR a false condition stays 1. A handler that merely stored the new result would fail
    // both.
    const struct { int flag; int code; const char* condition; int result; } cases[] = {
        {1, CODE_AND, "1=1", 1}, {1, CODE_AND, "1=2", 0}, {0, CODE_AND, "1=1", 0},
        {0, CODE_OR,  "1=1", 1}, {0, CODE_OR,  "1=2", 0}, {1, CODE_OR,  "1=2", 1},
    };
    for (const auto& c : cases) {
        condition_flag = static_cast<std::int16_t>(c.flag);
        run(cmd_if, c.code, c.condition);
        EXPECT_EQ(condition_flag, c.result) << c.flag << " " << c.code << " " << c.condition;
    }
}

TEST_F(OptionsTest, ThenAndElseRunTheirCommandByTheFlag) {
    ASSERT_EQ(condition_flag, 0);  // before any if
    // With the flag at 0 only the else command may run. The 3 it stores is also what the later
    // ts=3 condition tests, so these steps depend on their order.
    run(cmd_then, CODE_ELSE, "set ts=3");
    EXPECT_EQ(opt_tabstop.value, 3);
    run(cmd_then, CODE_THEN, "set ts=5");
    EXPECT_EQ(opt_tabstop.value, 3);

    // A real condition turns the flag to 1, which reverses the roles: then stores 5, and the else
    // that follows must leave it alone.
    run(cmd_if, CODE_IF, "ts=3");
    run(cmd_then, CODE_THEN, "set ts=5");
    EXPECT_EQ(opt_tabstop.value, 5);
    run(cmd_then, CODE_ELSE, "set ts=7");
    EXPECT_EQ(opt_tabstop.value, 5);
}

}  // namespace
}  // namespace morak
