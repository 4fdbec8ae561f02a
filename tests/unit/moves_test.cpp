// Movements through the visual loop: where each key family takes the cursor from a given
// place in a small text, with the bell and the messages of the moves that cannot be made.
#include "visual/moves.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "visual_fixture.h"

namespace morak {
namespace {

// Control keys are written as escapes: "\x01" is Ctrl-A, "\r" Enter, "\x1b" ESC.
struct Case {
    const char* text;
    const char* keys;
    int         line, offset;  // where the cursor starts
    const char* expected;      // "line:offset", "bell", the last message
};

class MovesTest : public test::VisualFixture {
protected:
    void check(const Case* cases, std::size_t n) {
        for (std::size_t i = 0; i < n; i++) {
            const Case& c = cases[i];
            EXPECT_EQ(run(c.text, c.keys, c.line, c.offset), c.expected)
                << "keys \"" << c.keys << "\" from " << c.line << ":" << c.offset << " in \"" << c.text << "\"";
        }
    }
};

// Byte 2 of each line is the first of a two-byte character (in the two-byte rule every
// high byte starts one).
const char* const TWO_BYTE = "ab\xb0\xa1\xb0\xa2" "cd ef\n";

TEST_F(MovesTest, CharactersAndCounts) {
    const Case cases[] = {
        {"abcdef\n",          "3l",      1, 0, "1:3"},
        {"abcdef\n",          " ",       1, 0, "1:1"},
        {"abcdef\n",          "l",       1, 5, "1:5 bell"},   // on the last character
        {"abcdef\n",          "9l",      1, 2, "1:2 bell"},   // fewer characters left
        {"abcdef\n",          "h",       1, 0, "1:0"},        // column 0 is no failure
        {"abcdef\n",          "10h",     1, 4, "1:0"},
        {"abcdef\n",          "2\b",     1, 4, "1:2"},
        {"\n",                "l",       1, 0, "1:0 bell"},
        {TWO_BYTE,            "l",       1, 1, "1:2"},
        {TWO_BYTE,            "ll",      1, 1, "1:4"},
        {TWO_BYTE,            "3l",      1, 1, "1:6"},
        {TWO_BYTE,            "h",       1, 6, "1:4"},
        {TWO_BYTE,            "2h",      1, 6, "1:2"},
        {"abcdef\n",          "12l",     1, 0, "1:0 bell"},   // a count of two digits
        {"abcdef\n",          "1" "0" "h" "0", 1, 4, "1:0"},  // "10h", then 0 alone
    };
    check(cases, std::size(cases));
}

TEST_F(MovesTest, LinesKeepTheWantedColumn) {
    const char* text = "0123456789abc\nxy\n0123456789abc\n";
    const char* tabs = "\tx\n0123456789\n";
    const Case cases[] = {
        {text,                 "j",       1, 10, "2:1"},
        {text,                 "jj",      1, 10, "3:10"},      // through a short line
        {text,                 "2j",      1, 10, "3:10"},
        {text,                 "$jj",     1, 0,  "3:12"},      // after $, the ends of lines
        {text,                 "kk",      3, 10, "1:10"},
        {text,                 "j",       3, 0,  "3:0 bell"},
        {text,                 "5k",      3, 0,  "3:0 bell"},
        {tabs,                 "j",       1, 0,  "2:7"},       // a TAB's last column
        {tabs,                 "k",       2, 3,  "1:0"},
        {TWO_BYTE,             "j",       1, 0,  "1:0 bell"},
        {"ab\xb0\xa1" "cd\n0123456\n", "k", 2, 3, "1:2"},    // column 3 is in the character
        {"ab\xb0\xa1" "cd\n0123456\n", "j", 1, 2, "2:2"},
        {"0123456789\nabc\n", "\n", 1, 8, "2:2"},     // the byte offset, clamped
        {"0123456789\nabc\n", "\x0e", 1, 8, "2:2"},
        {"abc\nxyz\n",        "\x10", 2, 1, "1:1"},
        {"abc\n   def\n",     "+",       1, 0,  "2:3"},
        {"abc\n   def\n",     "\r",      1, 0,  "2:3"},
        {"  abc\n   def\n",   "-",       2, 5,  "1:2"},
        {"  abc\n   def\n",   "_",       1, 4,  "1:2"},
        {"  abc\n   def\n",   "2_",      1, 4,  "2:3"},
        {"a\n  b\nc\n",        "G",       1, 0,  "3:0"},
        {"a\n  b\nc\n",        "2G",      1, 0,  "2:2"},
        {"a\n  b\nc\n",        "5G",      1, 0,  "1:0 bell Only 3 lines"},
    };
    check(cases, std::size(cases));
}

TEST_F(MovesTest, WithinTheLine) {
    const char* text = "  abc def\n";
    const Case cases[] = {
        {text,        "^",     1, 6, "1:2"},
        {text,        "$",     1, 0, "1:8"},
        {text,        "0",     1, 5, "1:0"},
        {text,        "4|",    1, 0, "1:3"},
        {text,        "|",     1, 5, "1:0"},
        {text,        "20|",   1, 0, "1:8"},
        {"\tab\n",   "9|",    1, 0, "1:1"},
        {"\tab\n",   "10|",   1, 0, "1:2"},
        {"   \n",    "^",     1, 0, "1:2"},    // a blank line: its end
        {TWO_BYTE,   "3|",    1, 0, "1:2"},
        {TWO_BYTE,   "4|",    1, 0, "1:4"},    // column 3 is inside the character before
        {"abc\n",    "\x18", 1, 0, "1:2"},  // the column of the columns option: the end
    };
    check(cases, std::size(cases));
}

TEST_F(MovesTest, Words) {
    const char* text = "foo.bar  baz\n\n  qux\n";
    const Case cases[] = {
        {text,      "w",     1, 0,  "1:3"},   // a word ends at punctuation
        {text,      "w",     1, 3,  "1:4"},
        {text,      "3w",    1, 0,  "1:9"},
        {text,      "4w",    1, 0,  "3:2"},   // over the line end and the empty line
        {text,      "W",     1, 0,  "1:9"},
        {text,      "w",     3, 2,  "3:4"},   // the last word: the end of the text
        {text,      "b",     1, 9,  "1:4"},
        {text,      "b",     1, 4,  "1:3"},
        {text,      "b",     1, 3,  "1:0"},
        {text,      "b",     3, 2,  "1:9"},
        {text,      "B",     1, 9,  "1:0"},
        {text,      "b",     1, 0,  "1:0 bell"},
        {text,      "e",     1, 0,  "1:2"},
        {text,      "e",     1, 2,  "1:3"},
        {text,      "e",     1, 3,  "1:6"},
        {text,      "E",     1, 0,  "1:6"},
        {text,      "e",     1, 11, "3:4"},
        {text,      "e",     3, 4,  "3:4 bell"},   // past the last word
        {TWO_BYTE,  "w",     1, 0,  "1:2"},
        {TWO_BYTE,  "w",     1, 2,  "1:6"},
        {TWO_BYTE,  "w",     1, 6,  "1:9"},
        {TWO_BYTE,  "W",     1, 0,  "1:9"},
        {TWO_BYTE,  "b",     1, 6,  "1:2"},
        {TWO_BYTE,  "b",     1, 4,  "1:2"},
        {TWO_BYTE,  "e",     1, 0,  "1:1"},
        {TWO_BYTE,  "e",     1, 1,  "1:4"},
        {"a\n\n\nb\n", "w",  1, 0,  "4:0"},
        {"a\n\n\nb\n", "b",  4, 0,  "1:0"},
    };
    check(cases, std::size(cases));
}

// With an operator, w and l stop one byte short (the operator's KF_INCLUSIVE takes that byte
// back), w stays on its line on the last count, and c leaves the blanks after a word alone.
TEST_F(MovesTest, OperatorRulesOfWordAndCharacterMoves) {
    open_store("ab  cd\nef\n\n");
    auto at = [](Mark m) { return std::to_string(mark_line(m)) + ":" + std::to_string(mark_offset(m)); };
    EXPECT_EQ(at(move_word_forward(make_mark(1, 0), 1, 'w', 'd')), "1:3");
    EXPECT_EQ(at(move_word_forward(make_mark(1, 0), 1, 'w', 'c')), "1:1");
    EXPECT_EQ(at(move_word_forward(make_mark(1, 2), 1, 'w', 'c')), "1:2");   // cw on a blank
    EXPECT_EQ(at(move_word_forward(make_mark(1, 2), 2, 'w', 'c')), "1:5");
    EXPECT_EQ(at(move_word_forward(make_mark(1, 4), 1, 'w', 'd')), "1:5");   // the line's end
    EXPECT_EQ(at(move_word_forward(make_mark(1, 4), 2, 'w', 'd')), "2:1");
    EXPECT_EQ(at(move_word_forward(make_mark(3, 0), 1, 'w', 'd')), "3:0");   // an empty line
    EXPECT_EQ(at(move_right(make_mark(1, 5), 1, 'l', 'd')), "1:5");
    EXPECT_EQ(move_right(make_mark(1, 5), 1, 'l', 0), 0);
    EXPECT_EQ(move_right(make_mark(1, 4), 3, 'l', 'd'), 0);
}

TEST_F(MovesTest, Sentences) {
    // Line 1: "One." ends at 3, "Two three?" starts at 6, "Four." at 18.
    const char* text = "One.  Two three?  Four.\nFive six.\n\nSeven.\n";
    const Case cases[] = {
        {text,   ")",     1, 0,  "1:6"},
        {text,   ")",     1, 6,  "1:18"},
        {text,   ")",     1, 18, "2:0"},    // a sentence that ends the line
        {text,   ")",     2, 0,  "3:0"},    // not past the paragraph's end
        {text,   "2)",    1, 0,  "1:18"},
        {text,   "(",     1, 18, "1:6"},
        {text,   "(",     1, 20, "1:18"},
        {text,   "(",     1, 6,  "1:0"},
        {text,   "(",     2, 3,  "2:0"},
        {"One. Two.\n", ")", 1, 0, "1:8"},   // one space ends no sentence
    };
    check(cases, std::size(cases));
}

TEST_F(MovesTest, ParagraphsAndSections) {
    const char* text = "a\nb\n\nc\n.PP\nd\n.P\ne\n";
    const char* sections = "x\n{\ny\n.SH\nz\n";
    const Case cases[] = {
        {text,      "}",     1, 0, "3:0"},
        {text,      "}",     3, 0, "5:0"},    // a macro line ends a paragraph
        {text,      "}",     5, 0, "8:0"},    // ".P" is no macro of the default list
        {text,      "2}",    1, 0, "5:0"},
        {text,      "{",     8, 0, "5:0"},
        {text,      "{",     5, 0, "3:0"},
        {text,      "{{",    5, 0, "1:0"},
        {sections,  "]]",    1, 0, "2:0"},    // a line that starts with "{"
        {sections,  "]]",    2, 0, "4:0"},
        {sections,  "[[",    5, 0, "4:0"},
        {sections,  "[[",    4, 0, "2:0"},
        {sections,  "[x",    3, 0, "3:0"},    // learning starts: no move
        {sections,  "[1",    3, 0, "3:0 bell"},
    };
    check(cases, std::size(cases));
    learn_name = 0;

    std::strcpy(opt_paragraphs, "PPP ");  // "P" and a space: a line of just ".P"
    EXPECT_EQ(run(text, "}", 5, 0), "7:0");
}

TEST_F(MovesTest, Brackets) {
    const char* text = "if (a[1] + (b)) {\n}\n";
    std::string hundred;
    for (int i = 1; i <= 101; i++) hundred += "line " + std::to_string(i) + "\n";
    const Case cases[] = {
        {text,            "%",     1, 0,  "1:14"},   // the square brackets do not count
        {text,            "%",     1, 14, "1:3"},
        {text,            "%",     1, 11, "1:13"},
        {text,            "%",     1, 16, "2:0"},
        {text,            "%",     2, 0,  "1:16"},
        {"(a\n",          "%",     1, 0,  "1:0 bell"},
        {"abc\n",         "%",     1, 0,  "1:0 bell"},
        {"(a[b)\n",       "%",     1, 0,  "1:4"},
        {hundred.c_str(), "50%",   1, 0,  "51:0"},
        {hundred.c_str(), "1%",    1, 0,  "2:0"},
        {hundred.c_str(), "100%",  1, 0,  "101:0"},
        {hundred.c_str(), "101%",  1, 0,  "1:0 bell can only be from 1% to 100%"},
    };
    check(cases, std::size(cases));
}

TEST_F(MovesTest, Marks) {
    const char* text = "  abc\nxyz\n";
    const Case cases[] = {
        {text,   "``",       2, 1, "1:0"},        // no jump yet: line 1
        {text,   "majj`a",   1, 3, "1:3 bell"},   // the second j rings, the mark is exact
        {text,   "maj'a",    1, 3, "1:2"},        // the mark's line, first non-blank
        {text,   "'b",       1, 3, "1:3 bell mark 'b is unset"},
        {text,   "G''",      1, 4, "1:2"},        // back to the line before the jump
        {text,   "G``",      1, 4, "1:4"},
        {text,   "mA",       1, 3, "1:3 Marks must be from a to z"},
        {text,   "m\x1b",    1, 3, "1:3"},        // ESC drops the command without a bell
    };
    for (Mark& m : marks) m = 0;
    check(cases, std::size(cases));
}

TEST_F(MovesTest, FindCharacters) {
    const char* text = "xaxbxcx\n";
    const char* two = "a\xb0\xa1" "b\xb0\xa1" "c\n";
    const Case cases[] = {
        {text,   "fx",      1, 0, "1:2"},
        {text,   "2fx",     1, 0, "1:4"},
        {text,   "fx;",     1, 0, "1:4"},
        {text,   "fx;,",    1, 0, "1:2"},
        {text,   "fa",      1, 2, "1:2 bell"},   // only before the cursor
        {text,   "Fx;,;",   1, 6, "1:2"},        // "," goes the other way, ";" as before
        {text,   "tc",      1, 0, "1:4"},
        {text,   "Ta",      1, 6, "1:2"},
        {text,   "Tx2;",    1, 6, "1:3"},
        {text,   "tx",      1, 1, "1:1"},        // the x just after: no move
        {two,    "f\xb0\xa1",   1, 0, "1:1"},
        {two,    "f\xb0\xa1;",  1, 0, "1:4"},
        {two,    "tc",      1, 0, "1:4"},        // before a two-byte character: its first byte
        {two,    "Tb",      1, 6, "1:4"},
        {two,    "t\xb0\xa1",   1, 1, "1:3"},
    };
    check(cases, std::size(cases));
}

TEST_F(MovesTest, RepeatingWithoutAFind) {
    EXPECT_EQ(run("abc\n", ";"), "1:0 bell No previous f, F, t, or T command");
}

TEST_F(MovesTest, ScreenLinesAndScrolling) {
    // 100 lines on a screen of 24 text rows, the window at the top.
    std::string text;
    for (int i = 1; i <= 100; i++) text += "  line " + std::to_string(i) + "\n";
    const Case cases[] = {
        {text.c_str(), "L",             1, 0,  "24:2"},
        {text.c_str(), "3L",            1, 0,  "22:2"},
        {text.c_str(), "M",             1, 0,  "13:2"},
        {text.c_str(), "3H",            5, 0,  "3:2"},
        {text.c_str(), "\x06",          1, 0,  "23:2"},   // Ctrl-F keeps two lines in view
        {text.c_str(), "\x06H",         1, 0,  "23:2"},
        {text.c_str(), "\x06\x02",      1, 0,  "23:2"},   // Ctrl-B: the cursor stays in view
        {text.c_str(), "\x06\x02H",     1, 0,  "1:2"},
        {text.c_str(), "\x04",          1, 3,  "13:3"},   // Ctrl-D: half a screen, the column kept
        {text.c_str(), "\x04\x15H",     1, 3,  "1:2"},    // Ctrl-U back
        {text.c_str(), "\x05",          1, 0,  "2:0"},    // Ctrl-E: one line
        {text.c_str(), "\x05\x19",      1, 0,  "2:0"},    // Ctrl-Y back: the cursor stays
        {text.c_str(), "G\x02\x02\x02\x02\x02", 1, 0, "1:2"},  // at the top: line 1
        {text.c_str(), "50Gz\rH",       1, 0,  "50:2"},
        {text.c_str(), "50Gz.H",        1, 0,  "38:2"},
        {text.c_str(), "50Gz-H",        1, 0,  "27:2"},
        {text.c_str(), "30z\rH",        1, 0,  "30:2"},   // a count names the line
        {text.c_str(), "z\x1b",         1, 0,  "1:0"},    // ESC: nothing
        {text.c_str(), "zx",            1, 0,  "1:0 bell"},
        {text.c_str(), "200z\r",        1, 0,  "1:0 bell"},
    };
    check(cases, std::size(cases));
    EXPECT_EQ(run(text, "z5\r"), "1:0");
    EXPECT_EQ(opt_window.value, 5);
    EXPECT_EQ(run(text, "5\x04"), "6:0");  // a count for Ctrl-D becomes the scroll option
    EXPECT_EQ(opt_scroll.value, 5);
}

TEST_F(MovesTest, Searches) {
    const char* text = "one two\nthree two\nfour\n";
    const Case cases[] = {
        {text,  "/two\r",            1, 0, "1:4"},
        {text,  "/two\rn",           1, 0, "2:6"},
        {text,  "/two\rnn",          1, 0, "1:4 (wrapped)"},
        {text,  "/two\r",            1, 4, "2:6"},             // not at the cursor itself
        {text,  "/o\r",              1, 6, "2:8"},             // from a line's last character
        {text,  "?two\r",            3, 0, "2:6"},
        {text,  "?two\rN",           3, 0, "1:4 (wrapped)"},   // N after ?: forward
        {"two two two\n", "?two\r", 1, 10, "1:8"},            // the nearer of two before it
        {"a x\nb\n",     "?x\r",   1, 0,  "1:2 (wrapped)"},  // after it on its line: a wrap
        {text,  "/two\rNn",          1, 0, "1:4 (wrapped)"},   // and n goes on forward
        {text,  "/two/+1\r",         1, 0, "2:0"},
        {text,  "/two/+1\rn",        1, 0, "2:6"},             // n without the offset
        {text,  "/two/-5\r",         1, 0, "1:0 bell search offset too big"},
        {text,  "/zzz\r",            1, 0, "1:0 bell Not found"},
        {text,  "/two\r/\r",         1, 0, "2:6"},             // the empty pattern: the last one
        {text,  "/tw\x08\x08\x08\x08", 1, 0, "1:0 bell"},        // erased: nothing searched
        {"ab a\nx ab\n", "/\\<ab\\>\r", 1, 0, "2:2"},
        {text,  "\x01",         1, 4, "2:6"},
        {text,  "\x01" "n",    1, 4, "1:4 (wrapped)"},
        {text,  "\x01",         1, 3, "1:3 bell"},        // on a blank
        {"two twofold two\n", "\x01", 1, 0, "1:12"},      // whole words only
    };
    check(cases, std::size(cases));

    opt_wrapscan = 0;
    EXPECT_EQ(run(text, "/one\r", 2, 0), "2:0 bell Hit bottom without finding RE");
}

}  // namespace
}  // namespace morak
