// The visual commands that are not movements, through the visual loop: where each leaves the
// cursor, its bell and message, and the text afterwards, with counts, "." and undo; cut
// buffers run as keys, marks, ZZ, the previous file, and ex lines that cannot run.
#include "visual/operators.h"

#include <gtest/gtest.h>

#include <string>

#include "visual_fixture.h"

namespace morak {
namespace {

class OperatorsTest : public test::VisualFixture {
protected:
    void SetUp() override {
        VisualFixture::SetUp();
        plain_typing();
        opt_report.value = 5;
        opt_safer = 0;
    }
};

// Control keys are written as escapes: "\x1b" is ESC, "\r" Enter.
using Case = test::KeyCase;
using test::check;

TEST_F(OperatorsTest, BufferRunsAsKeys) {
    const char* text = "jj\nx\ny\n";
    EXPECT_EQ(run(text, "\"ay$@a"), "3:0");       // the yanked "jj" typed again
    EXPECT_EQ(run(text, "@b"), "1:0 bell");         // an empty buffer
    EXPECT_EQ(run(text, "@\x1b"), "1:0");           // no buffer named
}

TEST_F(OperatorsTest, MarksAreSetAtTheCursor) {
    run("abc\ndef\n", "jlma", 1, 0);
    EXPECT_EQ(marks[0], make_mark(2, 1));
    EXPECT_EQ(more("G`a", 1, 0), "2:1");
    EXPECT_EQ(run("ab\n", "mA"), "1:0 Marks must be from a to z");
}

TEST_F(OperatorsTest, CommandsThatCannotAct) {
    EXPECT_EQ(run("abc\n", "Zx"), "1:0 bell");
    EXPECT_EQ(text(), "abc\n");
    EXPECT_EQ(edit_mode, EX_MODE);                  // still running until Q
    prev_orig_name[0] = '\0';
    EXPECT_EQ(run("abc\n", "\x1e"), "1:0 bell No previous file");
    // A line longer than the bottom row holds is refused whole.
    std::string keys = ":s/a/b/" + std::string(140, 'x') + "\r";
    EXPECT_EQ(run("abc\n", keys), "1:0 bell Line too long");
    EXPECT_EQ(text(), "abc\n");
}

TEST_F(OperatorsTest, CharacterCommands) {
    const char* six = "abcdef\n";
    const Case cases[] = {
        {six,            "x",      1, 2, "1:2",      "abdef\n"},
        {six,            "3x",     1, 2, "1:2",      "abf\n"},
        {six,            "3x",     1, 4, "1:3",      "abcd\n"},      // two left: those two
        {six,            "x",      1, 5, "1:4",      "abcde\n"},
        {"\n",           "x",      1, 0, "1:0 bell", "\n"},
        {six,            "X",      1, 2, "1:1",      "acdef\n"},
        {six,            "5X",     1, 2, "1:0",      "cdef\n"},
        {six,            "X",      1, 0, "1:0 bell", six},
        {"a" H1 "b\n",   "x",      1, 1, "1:1",      "ab\n"},        // both bytes
        {"a" H1 "b\n",   "lX",     1, 0, "1:0",      H1 "b\n"},
        {six,            "rx",     1, 1, "1:1",      "axcdef\n"},
        {six,            "3rx",    1, 1, "1:3",      "axxxef\n"},
        {six,            "5rx",    1, 4, "1:8",      "abcdxxxxx\n"},  // the line grows
        {six,            "r\r",    1, 2, "2:0",      "ab\ndef\n"},
        {six,            "2r\r",   1, 2, "2:0",      "ab\nef\n"},
        {six,            "2r" H1,  1, 1, "1:3",      "a" H1 H1 "def\n"},
        {"a" H1 "b\n",   "rx",     1, 1, "1:1",      "axb\n"},
        {six,            "r\x1b",  1, 1, "1:1",      six},            // ESC: nothing
        {"aBc1\n",       "~",      1, 0, "1:1",      "ABc1\n"},
        {"aBc1\n",       "4~",     1, 0, "1:3",      "AbC1\n"},
        {"aBc1\n",       "9~",     1, 1, "1:3",      "abC1\n"},
        {"a" H1 "b\n",   "3~",     1, 0, "1:3",      "A" H1 "B\n"},  // a wide one stays
        {"a\n  b\nc\n",  "J",      1, 0, "1:1",      "a b\nc\n"},
        {"a\nb\nc\nd\n", "3J",     1, 0, "1:1",      "a b c\nd\n"},
        {"a\nb\n",       "2J",     1, 0, "1:1",      "a b\n"},
        {"a\nb\n",       "9J",     1, 0, "1:1",      "a b\n"},
        {"a\nb\n",       "J",      2, 0, "2:0 bell Nothing to join with this line", "a\nb\n"},
    };
    check(*this, cases, std::size(cases));
}

TEST_F(OperatorsTest, PutAndUndo) {
    const char* text = "  one\ntwo\nthree\n";
    const Case cases[] = {
        {text,  "ddp",       1, 0, "2:2",      "two\n  one\nthree\n"},   // first non-blank
        {text,  "ddP",       1, 0, "1:2",      "  one\ntwo\nthree\n"},
        {text,  "dd3p",      1, 0, "2:2",      "two\n  one\n  one\n  one\nthree\n"},
        {text,  "yyjp",      1, 0, "3:2",      "  one\ntwo\n  one\nthree\n"},
        {text,  "xp",        2, 0, "2:1",      "  one\nwto\nthree\n"},
        {text,  "x3p",       2, 0, "2:3",      "  one\nwttto\nthree\n"},
        {text,  "xP",        2, 1, "2:1",      text},
        {text,  "\"add\"ap", 1, 0, "2:2",      "two\n  one\nthree\n"},
        {text,  "\"a2yyG\"a2p", 1, 0, "4:2",  "  one\ntwo\nthree\n  one\ntwo\n  one\ntwo\n"},
        {text,  "\"bp",      1, 0, "1:0 bell Cut buffer \"b is empty", text},
        {text,  "x$u",       2, 0, "2:0",      text},
        {text,  "xuu",       2, 0, "2:0",      "  one\nwo\nthree\n"},    // undo of the undo
        // "." of a put of "1" walks the numbered buffers: "2", then "3"
        {"a\nb\nc\nd\n", "dddddd\"1p..", 1, 0, "4:0", "d\nc\nb\na\n"},
    };
    check(*this, cases, std::size(cases));
}

TEST_F(OperatorsTest, RestoreLine) {
    const char* text = "one two\nthree\n";
    const Case cases[] = {
        {text,  "xxxU",     1, 0, "1:0",      text},
        {text,  "xxxUU",    1, 0, "1:0 bell", text},                 // the second time
        {text,  "xjkU",     1, 0, "1:0 bell", "ne two\nthree\n"},    // moved away and back
        {text,  "U",        1, 0, "1:0 bell", text},
        {text,  "xxUu",     1, 0, "1:0",      "e two\nthree\n"},     // U is undone
    };
    check(*this, cases, std::size(cases));
}

TEST_F(OperatorsTest, NumberCommand) {
    const char* text = "x 10 y\n";
    const Case cases[] = {
        {text,     "5#+",    1, 2, "1:2",      "x 15 y\n"},
        {text,     "5##",    1, 3, "1:3",      "x 15 y\n"},
        {text,     "5#-",    1, 2, "1:2",      "x 5 y\n"},
        {text,     "7#=",    1, 2, "1:2",      "x 7 y\n"},
        {text,     "#+",     1, 2, "1:2",      "x 11 y\n"},
        {text,     "#-..",   1, 2, "1:2",      "x 7 y\n"},
        {text,     "#q",     1, 2, "1:2 bell", text},
        {text,     "#+",     1, 1, "1:1 bell", text},   // no word under the cursor
        {"9\n",    "#+",     1, 0, "1:0",      "10\n"},
        {"x10\n",  "3#+",    1, 2, "1:0",      "3\n"},  // the word reads as 0
    };
    check(*this, cases, std::size(cases));
}

TEST_F(OperatorsTest, ShiftsAndLineOperators) {
    const char* text = "a\n  b\nc\n";
    const Case cases[] = {
        {text,  ">>",      1, 0, "1:4",  "    a\n  b\nc\n"},
        {text,  "3>>",     1, 0, "1:4",  "    a\n      b\n    c\n"},
        {text,  ">j",      2, 0, "2:6",  "a\n      b\n    c\n"},
        {text,  "<<",      2, 0, "2:0",  "a\nb\nc\n"},
        {text,  ">G.",     1, 0, "1:8",  "        a\n          b\n        c\n"},
        {text,  ">>u",     1, 0, "1:0",  text},
        {text,  "Vj>",     1, 0, "1:4",  "    a\n      b\nc\n"},
        {text,  "vj<",     1, 0, "1:0",  "a\nb\nc\n"},
    };
    check(*this, cases, std::size(cases));
    opt_report.value = 2;
    EXPECT_EQ(run(text, "3>>"), "1:4 3 lines >ed");
}

TEST_F(OperatorsTest, SubstituteAgain) {
    const char* text = "a a\na a\na a\n";
    const Case cases[] = {
        {text,  ":s/a/b/\r&",  1, 0, "1:0",  "b b\na a\na a\n"},
        {text,  ":s/a/b/\rj2&", 1, 0, "3:0", "b a\nb a\nb a\n"},  // the last line changed
        {text,  ":s/a/b/\rj&u", 1, 0, "2:0", "b a\na a\na a\n"},
    };
    check(*this, cases, std::size(cases));
}

TEST_F(OperatorsTest, Filters) {
    const char* text = "c\nb\na\nz\n";
    std::snprintf(opt_equalprg, sizeof opt_equalprg, "sort");
    const Case cases[] = {
        {text,  "3==",          1, 0, "1:0",  "a\nb\nc\nz\n"},
        {text,  "!2jsort\r",    1, 0, "1:0",  "a\nb\nc\nz\n"},
        {"d\nc\nb\na\n", "!jsort\rjj.", 1, 0, "3:0", "c\nd\na\nb\n"},
        {text,  "!j\x1b",       1, 0, "1:0",  text},               // no command, no filter
        {text,  "!jtr a-z A-Z\ru", 1, 0, "1:0", text},
    };
    check(*this, cases, std::size(cases));
}

TEST_F(OperatorsTest, UnsafeCommandsUnderSafer) {
    opt_safer = 1;
    const char* text = "c\nb\n";
    const Case cases[] = {
        {text,  "!!",        1, 0, "1:0 bell visual ! command is unsafe", text},
        {text,  "==",        1, 0, "1:0 bell visual = command is unsafe", text},
        {text,  "K",         1, 0, "1:0 bell visual K command is unsafe", text},
        {text,  "\x1d",      1, 0, "1:0 bell visual ^] command is unsafe", text},
        {text,  "\x14",      1, 0, "1:0 bell visual ^T command is unsafe", text},
    };
    check(*this, cases, std::size(cases));
}

TEST_F(OperatorsTest, SelectionsWithEachOperator) {
    const char* text = "abcdef\nghijkl\n";
    std::snprintf(opt_equalprg, sizeof opt_equalprg, "sort -r");
    const Case cases[] = {
        {text,  "vlld",       1, 1, "1:1",  "aef\nghijkl\n"},
        {text,  "vllyP",      1, 1, "1:5",  "abcbcddef\nghijkl\n"},  // y keeps the column
        {text,  "vllcX\x1b",  1, 1, "1:1",  "aXef\nghijkl\n"},
        {text,  "Vjc\x1b",    1, 1, "1:0",  "\n"},
        {text,  "vj>",        1, 1, "1:4",  "    abcdef\n    ghijkl\n"},
        {text,  "Vj=",        1, 1, "1:0",  "ghijkl\nabcdef\n"},
        {text,  "Vj!sort -r\r", 1, 1, "1:0", "ghijkl\nabcdef\n"},
        {text,  "v~",         1, 1, "1:1 bell", text},      // not in a selection
    };
    check(*this, cases, std::size(cases));
}

// The pop-up menu: an item's key or Enter on the highlighted one, the item highlighted next
// time, and the menu on a selection made in input mode.
TEST_F(OperatorsTest, PopupMenu) {
    menu_item = 0;
    EXPECT_EQ(run("a\nb\nc\n", "\\\\d"), "1:0");            // the item's key chooses it
    EXPECT_EQ(text(), "b\nc\n");
    EXPECT_EQ(menu_item, 3);
    EXPECT_EQ(more("\\\\\r", 1, 0), "2:0");                 // Enter: paste after, the line cut
    EXPECT_EQ(text(), "b\na\nc\n");
    EXPECT_EQ(more("\\\\jj\x1b", 1, 0), "1:0");             // ESC cancels
    EXPECT_EQ(menu_item, 0);
    EXPECT_EQ(more("\\\\jjjjj\\", 1, 0), "1:0");            // a backslash takes the highlighted
    EXPECT_EQ(more("\\\\\r", 1, 0), "1:0");                 // "more indented" again
    EXPECT_EQ(text(), "        b\na\nc\n");
    EXPECT_EQ(more("\\\\u", 1, 0), "1:0");
    EXPECT_EQ(text(), "    b\na\nc\n");
    EXPECT_EQ(menu_item, 9);
    EXPECT_EQ(more("\\\\Zq\x1b", 1, 0), "1:0");             // save & exit waits for its key
    EXPECT_EQ(edit_mode, EX_MODE);
    menu_item = 0;
    EXPECT_EQ(run("abcd\n", "i\x0fv\x0fl\x0f\\d\x1b"), "1:0");
    EXPECT_EQ(text(), "cd\n");
}

}  // namespace
}  // namespace morak
