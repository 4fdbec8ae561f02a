// The visual loop: counts around an operator, the doubled operator key, the range rules of
// the move flags, ".", the selection, the U line save, the report line, ":" and the keys it
// ignores. Operators are shown with d, which deletes its range, and y, which changes nothing.
#include "visual/loop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "platform/platform.h"
#include "visual_fixture.h"

namespace morak {
namespace {

class LoopTest : public test::VisualFixture {};

// Control keys are written as escapes: "\x1b" is ESC, "\r" Enter, "\x16" Ctrl-V.
using Case = test::KeyCase;
using test::check;

const char* const WORDS = "one two three four\nfive\n";

TEST_F(LoopTest, OperatorsTakeTheirMovement) {
    const Case cases[] = {
        {WORDS,  "dw",     1, 0, "1:0",   "two three four\nfive\n"},
        {WORDS,  "3dw",    1, 0, "1:0",   "four\nfive\n"},
        {WORDS,  "d3w",    1, 0, "1:0",   "four\nfive\n"},      // the count after the operator
        {WORDS,  "dw",     1, 14, "1:13", "one two three \nfive\n"},  // not into the next line
        {WORDS,  "de",     1, 4, "1:4",   "one  three four\nfive\n"},
        {WORDS,  "d$",     1, 4, "1:3",   "one \nfive\n"},
        {WORDS,  "D",      1, 4, "1:3",   "one \nfive\n"},
        {WORDS,  "dl",     1, 17, "1:16", "one two three fou\nfive\n"},  // l fails, dl does not
        {WORDS,  "dh",     1, 4, "1:3",   "onetwo three four\nfive\n"},
        {WORDS,  "dft",    1, 0, "1:0",   "wo three four\nfive\n"},
        {WORDS,  "dtt",    1, 0, "1:0",   "two three four\nfive\n"},
        {WORDS,  "d/f\r",  1, 4, "1:4",   "one four\nfive\n"},
        {WORDS,  "d/i/+0\r", 1, 4, "1:0", "\n"},                // an offset: whole lines
        {WORDS,  "dj",     1, 4, "1:0",   "\n"},
        {WORDS,  "d\x1b",  1, 4, "1:4 bell", WORDS},           // ESC cancels the operator
        {WORDS,  "dm",     1, 4, "1:4 bell", WORDS},           // no movement
        {WORDS,  "dfz",    1, 4, "1:4",   WORDS},               // a failed move: silently
        {WORDS,  "yw",     1, 4, "1:4",   WORDS},
        {"ab\xb0\xa1" "cd\n", "dl", 1, 2, "1:2", "abcd\n"},   // both bytes of a character
        {"ab\xb0\xa1\xb0\xa2 cd\n", "dw", 1, 2, "1:2", "abcd\n"},
    };
    check(*this, cases, std::size(cases));
}

TEST_F(LoopTest, DoubledOperatorsWorkOnLines) {
    const char* text = "1\n2\n3\n4\n";
    const Case cases[] = {
        {text,  "dd",     2, 0, "2:0",   "1\n3\n4\n"},
        {text,  "3dd",    2, 0, "1:0",   "1\n"},
        {text,  "d3d",    1, 0, "1:0",   "4\n"},
        {text,  "dd",     4, 0, "3:0",   "1\n2\n3\n"},    // the last line
        {text,  "5dd",    3, 0, "3:0",   text},           // fewer lines: silently nothing
        {text,  "dG",     2, 0, "1:0",   "1\n"},
        {"a\n  b\n\nc\n", "d}", 1, 0, "1:0", "c\n"},      // from column 0: whole lines
        {"a\n  b\n\nc\n", "ld}", 2, 0, "2:0", "a\nc\n"},     // only blanks before it
        {"a\n  bx\n\nc\n", "d}", 2, 3, "2:2", "a\n  b\nc\n"},
        {"x\n{\ny\n{\nw\n", "jd]]", 1, 0, "2:0", "x\n{\nw\n"},  // up to the next section
        {"x\n{\ny\n{\n", "Gd[[", 1, 0, "2:0", "x\n{\n"},
        {"x\n{\ny\nz\n", "jd]]", 1, 0, "1:0", "x\n"},     // to the end of the text
        {"x\n{\ny\n\n", "jd]]", 1, 0, "1:0", "x\n"},      // an empty last line too
    };
    check(*this, cases, std::size(cases));
}

TEST_F(LoopTest, DotRepeatsTheLastChange) {
    const Case cases[] = {
        {WORDS,  "dw.",     1, 0, "1:0",   "three four\nfive\n"},
        {WORDS,  "2dw.",    1, 0, "1:0",   "\nfive\n"},
        {WORDS,  "dw2.",    1, 0, "1:0",   "four\nfive\n"},
        {WORDS,  "dw2..",   1, 0, "1:0",   "\n"},            // 2. made 2 the count
        {WORDS,  "dfe.",    1, 0, "1:0",   "e four\nfive\n"},  // with the same argument
        {WORDS,  "d/r\rw.", 1, 0, "1:4",   "ree r\nfive\n"},  // with the same search text
        {"a e\nb\nc e\nd\n", "d/e/+1\r.", 1, 0, "1:0", "\n"},
        {WORDS,  ".",       1, 0, "1:0 bell", WORDS},        // nothing to repeat
        {WORDS,  "ddj.",    1, 0, "1:0 bell", "\n"},
    };
    check(*this, cases, std::size(cases));
}

TEST_F(LoopTest, Selections) {
    const char* text = "abcdef\nghijkl\nmnop\n";
    const Case cases[] = {
        {text,  "vlld",      1, 1, "1:1",        "aef\nghijkl\nmnop\n"},   // the cursor's character too
        {text,  "vjd",       1, 4, "1:4",        "abcdl\nmnop\n"},
        {text,  "Vjd",       1, 4, "1:0",        "mnop\n"},
        {text,  "lvhd",      1, 2, "1:2",        "abef\nghijkl\nmnop\n"},
        {text,  "v\x1bld",   1, 0, "1:1 bell",   text},    // ESC ended the selection
        {text,  "vG\x1b",    1, 0, "3:0",        text},
        {text,  "v*",        1, 0, "1:0 bell",   text},    // not allowed in a selection
        {text,  "vy",        1, 3, "1:3",        text},
    };
    check(*this, cases, std::size(cases));
    EXPECT_EQ(visible_mark, 0);
}

TEST_F(LoopTest, LineSavedForU) {
    run(WORDS, "dw", 1, 4);
    EXPECT_EQ(u_line_number, 1);
    EXPECT_STREQ(u_line_text, "one two three four");
    more("dw", 1, 0);                                 // a second change keeps the first text
    EXPECT_STREQ(u_line_text, "one two three four");
    more("j", 1, 0);
    EXPECT_EQ(u_line_number, 0);
}

TEST_F(LoopTest, ReportsChangedLines) {
    const char* text = "1\n2\n3\n4\n5\n6\n";
    EXPECT_EQ(run(text, "4dd"), "1:0");
    EXPECT_EQ(run(text, "5dd"), "1:0 5 lines deleted");
    opt_report.value = 1;
    EXPECT_EQ(run(text, "dd"), "1:0 1 line deleted");
}

TEST_F(LoopTest, ExCommandLines) {
    const char* text = "a\nb\nc\n";
    const Case cases[] = {
        {text,  ":3\r",             1, 0, "3:0",   text},
        {text,  ":2d\r",            3, 0, "2:0",   "a\nc\n"},
        {text,  ":p\r ",            1, 0, "1:0",   text},    // the output waits for a key
        {text,  ":p\r:2\r",         1, 0, "2:0",   text},    // ":" there reads another line
        {text,  ":2\x08\x08\x08",   1, 0, "1:0 bell", text},  // erased past the prompt
        {text,  "3:d\r",            1, 0, "1:0",   "b\nc\n"},  // the count is not kept
    };
    check(*this, cases, std::size(cases));
    EXPECT_EQ(edit_mode, EX_MODE);  // Q switched
}

// An interrupt ends the loop at once, so that the outer loop deals with it; no key is read.
TEST_F(LoopTest, AnInterruptLeavesTheLoop) {
    open_store("abc\n");
    interrupt_catch(true);
    std::raise(SIGINT);
    ASSERT_TRUE(interrupt_pending());
    test::visual_script = "ll";
    test::visual_script_pos = 0;
    edit_mode = VISUAL_MODE;
    visual_loop();
    EXPECT_EQ(edit_mode, VISUAL_MODE);
    EXPECT_EQ(cursor, make_mark(1, 0));
    EXPECT_EQ(test::visual_script_pos, 0u);
    interrupt_clear();
}

TEST_F(LoopTest, KeysAboveTheTableAreIgnored) {
    opt_hangulinsert = 0;
    EXPECT_EQ(run("abc\n", "\xb0l"), "1:1");
    opt_hangulinsert = 1;
    opt_readonly = 1;  // read-only text: no input mode for a typed two-byte character
    EXPECT_EQ(run("abc\n", "\xb0l"), "1:1");
    opt_readonly = 0;
    EXPECT_EQ(run("abc\n", "f\x16" "c"), "1:2");  // Ctrl-V quotes the argument key
}

TEST_F(LoopTest, AdjustMoveClampsAndKeepsColumns) {
    open_store("abc\n\tx\n");
    EXPECT_EQ(adjust_move(cursor, 0, 0), 0);
    EXPECT_EQ(adjust_move(make_mark(1, 1), make_mark(5, 3), 0), make_mark(2, END_OF_LINE));
    EXPECT_EQ(adjust_move(make_mark(1, 1), make_mark(5, 3), KF_MUST_MOVE), make_mark(2, 0));
    EXPECT_EQ(adjust_move(make_mark(1, 1), 5, 0), make_mark(1, 0));
    EXPECT_EQ(adjust_move(make_mark(1, 1), make_mark(1, END_OF_LINE), 0), make_mark(1, 2));
    EXPECT_EQ(want_column, WANT_END_OF_LINE);
    EXPECT_EQ(adjust_move(make_mark(1, 1), make_mark(1, END_OF_LINE), KF_PAST_END), make_mark(1, 3));
    EXPECT_EQ(adjust_move(make_mark(1, 1), make_mark(2, 0), 0), make_mark(2, 0));
    EXPECT_EQ(want_column, 7);  // a TAB's last column in command mode
    EXPECT_EQ(adjust_move(make_mark(1, 1), make_mark(2, 0), KF_PAST_END), make_mark(2, 0));
    EXPECT_EQ(want_column, 0);  // its first while typing
    context_mark = 0;
    EXPECT_EQ(adjust_move(make_mark(1, 2), make_mark(2, 1), KF_MARK_CONTEXT), make_mark(2, 1));
    EXPECT_EQ(context_mark, make_mark(1, 2));
    want_column = 2;
    EXPECT_EQ(adjust_move(make_mark(2, 1), make_mark(1, 0), KF_KEEP_COLUMN), make_mark(1, 2));
    EXPECT_EQ(adjust_move(make_mark(2, 1), make_mark(1, 0), KF_KEEP_COLUMN | KF_FIRST_NONBLANK),
              make_mark(1, 2));
    want_column = WANT_END_OF_LINE;
    EXPECT_EQ(adjust_move(make_mark(2, 1), make_mark(1, 0), KF_KEEP_COLUMN | KF_PAST_END), make_mark(1, 3));
}

TEST_F(LoopTest, WordAtCursor) {
    open_store("  foo_bar1, x\n");
    EXPECT_EQ(word_at_cursor(make_mark(1, 0)), nullptr);
    EXPECT_STREQ(word_at_cursor(make_mark(1, 5)), "foo_bar1");
    EXPECT_EQ(word_at_cursor(make_mark(1, 10)), nullptr);
    EXPECT_STREQ(word_at_cursor(make_mark(1, 12)), "x");
    open_store(std::string(200, 'w') + "\n");
    EXPECT_EQ(std::string(word_at_cursor(make_mark(1, 150))), std::string(131, 'w'));
}

}  // namespace
}  // namespace morak
