// Input mode through the visual commands that start it: the region a change replaces, the
// control keys, Ctrl-O commands, autoindent, the wrap margin, digraphs by overtyping, the
// filler of two-byte characters, abbreviations, visual maps, counts, "." and undo.
#include "visual/input.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/digraph.h"
#include "visual_fixture.h"

namespace morak {
namespace {

class InputTest : public test::VisualFixture {
protected:
    void SetUp() override {
        VisualFixture::SetUp();
        plain_typing();
        opt_wrapmargin.value = 0;
        opt_showmatch = 0;
        opt_hangulinsert = 0;
        opt_readonly = 0;
    }
};

// Control keys are written as escapes: "\x1b" ESC, "\r" Enter, "\x08" Ctrl-H, "\x0f" Ctrl-O.
using Case = test::KeyCase;
using test::check;

TEST_F(InputTest, ChangesReplaceTheirRegion) {
    const char* words = "abcd efg\n";
    const Case cases[] = {
        {words,               "cwxy\x1b",      1, 0, "1:1",  "xy efg\n"},      // the rest goes
        {words,               "cwxyzuvw\x1b",  1, 0, "1:5",  "xyzuvw efg\n"},  // and beyond it
        {words,               "cw\x1b",        1, 0, "1:0",  " efg\n"},
        {"a" H1 H2 "b\n",     "lcwx\x1b",      1, 0, "1:1",  "axb\n"},
        {"a" H1 H2 "b\n",     "lcw" H2 "\x1b", 1, 0, "1:1",  "a" H2 "b\n"},
        {"abcd\n",            "l2sxyz\x1b",    1, 0, "1:3",  "axyzd\n"},
        {"abcd\n",            "lCxy\x1b",      1, 0, "1:2",  "axy\n"},
        {"a\nb\nc\n",         "2ccx\x1b",      1, 0, "1:0",  "x\nc\n"},       // one line to type into
        {"a\nb\nc\n",         "Sx\x1b",        2, 0, "2:0",  "a\nx\nc\n"},
        {"ab cd ef\n",        "cwxy\x1bw.",    1, 0, "1:4",  "xy xy ef\n"},
        {"abcdef\n",          "2sx\x1bl.",     1, 0, "1:1",  "xxef\n"},
        {"ab\ncd\n",          "Cx\x1bj0.",     1, 0, "2:0",  "x\nx\n"},
        {words,               "cwxy\x1bu",     1, 0, "1:0",  words},
        {words,               "cwxy\x1buu",    1, 0, "1:0",  "xy efg\n"},
    };
    check(*this, cases, std::size(cases));
}

TEST_F(InputTest, InputCommandsWithCounts) {
    const char* abc = "abc\n";
    const Case cases[] = {
        {abc,         "ix\x1b",       1, 1, "1:1",  "axbc\n"},
        {abc,         "3ix\x1b",      1, 1, "1:3",  "axxxbc\n"},
        {abc,         "3ix\x1b.",     1, 1, "1:5",  "axxxxxxbc\n"},  // "." puts it 3 times
        {abc,         "3axy\x1b",     1, 0, "1:6",  "axyxyxybc\n"},
        {"  abc\n",   "Ix\x1b",       1, 4, "1:2",  "  xabc\n"},
        {abc,         "Axy\x1b",      1, 0, "1:4",  "abcxy\n"},
        {"ab\ncd\n",  "Ax\x1bj.",     1, 0, "2:2",  "abx\ncdx\n"},
        {abc,         "ox\x1b",       1, 0, "2:0",  "abc\nx\n"},
        {abc,         "Ox\x1b",       1, 0, "1:0",  "x\nabc\n"},
        {abc,         "3ox\x1b",      1, 0, "2:2",  "abc\nxxx\n"},   // one new line
        {"a\nb\n",    "ox\x1bj.",     1, 0, "4:0",  "a\nx\nb\nx\n"},
        {abc,         "i\x1b",        1, 2, "1:1",  abc},
        {"\n",        "ix\x1b",       1, 0, "1:0",  "x\n"},
        {abc,         "ixy\x1bu",     1, 1, "1:1",  abc},
        {abc,         "ixy\x1buu",    1, 1, "1:1",  "axybc\n"},
        {abc,         "3ix\x1bu",     1, 1, "1:1",  abc},            // one undo step
    };
    check(*this, cases, std::size(cases));
    opt_inputmode = 1;
    EXPECT_EQ(run(abc, "x\x1b"), "1:0 Now in command mode!  To return to input mode, hit <i>");
    EXPECT_EQ(text(), "xabc\n");
}

TEST_F(InputTest, Overtype) {
    const Case cases[] = {
        {"abcdef\n",       "Rxy\x1b",         1, 1, "1:2",  "axydef\n"},
        {"ab\n",           "Rxyz\x1b",        1, 1, "1:3",  "axyz\n"},         // past the end
        {"abcdef\n",       "Rxy\x1bll.",      1, 0, "1:4",  "xycxyf\n"},
        {"abcdef\n",       "R\x1bl.",         1, 2, "1:2",  "abcdef\n"},       // nothing typed
        {"abc\ndef\n",     "Rx\ry\x1bj.",     1, 0, "3:0 bell Can't repeat a multi-line overtype command", "x\nyc\ndef\n"},
        {"a" H1 "b\n",     "lRx\x1b",         1, 0, "1:1",  "axb\n"},          // the filler goes
        {"a" H1 "b\n",     "lRxy\x1b",        1, 0, "1:2",  "axyb\n"},
        {"a" H1 "b\n",     "lRx\x08\x1b",     1, 0, "1:0",  "ax b\n"},        // not under the cursor
        {"ab" H1 "\n",     "lR" H2 "\x1b",    1, 0, "1:1",  "a" H2 "\n"},
        {"a" H1 "b\n",     "R" H2 H2 "\x1b",  1, 0, "1:2",  H2 H2 "\n"},        // two columns each
        {"abcd\n",         "Rx\x0fiy\x1b",    1, 0, "1:1",  "xybcd\n"},       // Ctrl-O i: insert
        {"abcd\n",         "Rxy\x1bu",        1, 0, "1:0",  "abcd\n"},
    };
    check(*this, cases, std::size(cases));
}

TEST_F(InputTest, EraseKeysOnlyMoveTheCursor) {
    const Case cases[] = {
        {"abc\n",  "Axy\x08\x08z\x1b",     1, 0, "1:3",      "abcz\n"},   // typed over, rest goes
        {"abc\n",  "ix\x08\x08y\x1b",      1, 1, "1:1 bell", "aybc\n"},   // not before the start
        {"ab\n",   "Acd ef\x17\x17x\x1b",  1, 0, "1:5 bell", "abcd x\n"},
        {"ab\n",   "Acd\x15x\x1b",         1, 0, "1:2",      "abx\n"},
        {"ab\n",   "Acd\ref\x15x\x1b",     1, 0, "2:0",      "abcd\nx\n"},  // a later line: column 0
        {"ab\n",   "Ac\rd\x08\x08x\x1b",   1, 0, "1:3",      "abcx\n"},   // back over the line end
    };
    check(*this, cases, std::size(cases));
}

TEST_F(InputTest, LineBreaksAndIndentation) {
    opt_autoindent = 1;
    const Case cases[] = {
        {"\tab\n",      "A\rx\x1b",     1, 0, "2:1",  "\tab\n\tx\n"},
        {"\tab\n",      "A\r\x1b",      1, 0, "2:0",  "\tab\n\n"},       // the indentation goes
        {"  ab\n",      "ox\x1b",       1, 0, "2:2",  "  ab\n  x\n"},
        {"  ab\n",      "Ox\x1b",       1, 0, "1:2",  "  x\n  ab\n"},
        {"  ab\n",      "I\r\x1b",      1, 0, "2:1",  "\n  ab\n"},       // no blanks left behind
        {"  ab\n",      "A\x14x\x1b",   1, 0, "1:8",  "      abx\n"},
        {"        ab\n", "A\x04\x1b",   1, 0, "1:5",  "    ab\n"},
        {"ab\n",        "i\x16\rx\x1b", 1, 1, "1:2",  "a\rxb\n"},         // Ctrl-V: the byte itself
        {"ab\n",        "i\x16\nx\x1b", 1, 1, "1:2",  "a\rxb\n"},
        {"ab\n",        "i\x16\xb0\x1b", 1, 1, "1:1", "a\xb0" "b\n"},   // one byte only
    };
    check(*this, cases, std::size(cases));
    opt_autoindent = 0;
    EXPECT_EQ(run("  ab\n", "A\rx\x1b"), "2:0");
    EXPECT_EQ(text(), "  ab\nx\n");
}

TEST_F(InputTest, PutKeys) {
    const Case cases[] = {
        {"ab\ncd\n",  "ix\x1bjI\x01\x1b",  1, 0, "2:0",  "xab\nxcd\n"},   // Ctrl-A: what was typed
        {"ab\n",      "yl$a\x10\x1b",      1, 0, "1:2",  "aba\n"},        // Ctrl-P: the cut buffer
    };
    check(*this, cases, std::size(cases));
}

TEST_F(InputTest, CtrlOCommands) {
    const Case cases[] = {
        {"abc def\n",  "A\x0f" "bx\x1b",    1, 0, "1:4",  "abc xdef\n"},
        {"abc\ndef\n", "i\x0fjx\x1b",       1, 1, "2:1",  "abc\ndxef\n"},
        {"abc\n",      "i\x0f$x\x1b",       1, 0, "1:3",  "abcx\n"},      // may rest past the end
        {"abc\n",      "i\x0fxy\x1b",       1, 1, "1:1",  "ayc\n"},
        {"abcdef\n",   "i\x0fv\x0fl\x0fl\x0f" "d\x1b", 1, 1, "1:0", "aef\n"},
        {"abc\n",      "i\x0fv\x0fl\x0fy\x0fp\x1b", 1, 0, "1:1", "ababc\n"},
        {"abc\n",      "i\x0f" "d\x1b",     1, 1, "1:0 bell You must mark the text first", "abc\n"},
        {"abc\n",      "i\x0fvx\x0fv\x1b",  1, 1, "1:0 bell Can't modify text during a selection", "abc\n"},
        {"abc\n",      "i\x0fq\x1b",        1, 1, "1:0 bell", "abc\n"},
        {"abc\n",      "ix\x0fly\x1bu",     1, 1, "1:3",  "axbc\n"},      // two undo steps
    };
    check(*this, cases, std::size(cases));
}

TEST_F(InputTest, DigraphsByTypingOver) {
    load_builtin_digraphs();
    opt_digraph = 1;
    EXPECT_EQ(run("\n", "ia\x08'\x1b"), "1:0");
    EXPECT_EQ(text(), "\xa0\n");
    EXPECT_EQ(run("\n", "i'\x08" "a\x1b"), "1:0");  // either order
    EXPECT_EQ(text(), "\xa0\n");
    EXPECT_EQ(run("ab\n", "Rx\x1b"), "1:0");        // not a digraph: the key
    EXPECT_EQ(text(), "xb\n");
    opt_digraph = 0;
    EXPECT_EQ(run("\n", "ia\x08'\x1b"), "1:0");
    EXPECT_EQ(text(), "'\n");
}

// showmatch waits (for a key, at most a second) only when the partner is on the screen.
TEST_F(InputTest, ShowmatchPausesForAPartnerOnTheScreen) {
    opt_showmatch = 1;
    static int pauses;
    key_source = [](char* buffer, int room, int timeout_tenths) {
        if (timeout_tenths == 10) pauses++;
        return test::visual_keys(buffer, room, timeout_tenths);
    };
    pauses = 0;
    run("(a\n", "A)\x1b");
    EXPECT_EQ(text(), "(a)\n");
    EXPECT_EQ(pauses, 1);
    pauses = 0;
    std::string far = "(\n";
    for (int i = 0; i < 60; i++) far += "x\n";
    run(far, "GA)\x1b");
    EXPECT_EQ(pauses, 0);
    run("a\n", "A)\x1b");   // no partner
    EXPECT_EQ(pauses, 0);
}

TEST_F(InputTest, WrapMargin) {
    opt_wrapmargin.value = 10;
    std::string words;
    for (int i = 0; i < 14; i++) words += "abcd ";   // 70 columns, ending in a blank
    run("\n", "i" + words + " xy\x1b");
    std::string first = words.substr(0, 69);
    EXPECT_EQ(text(), first + "\nxy\n");              // no blank left at the break
    // With the indentation the 14th word passes the margin: it moves down, indented.
    opt_autoindent = 1;
    run("\n", "i  " + words + "xy\x1b");
    EXPECT_EQ(text(), "  " + words.substr(0, 64) + "\n  abcd xy\n");
    run("abcd\n", "A" + words + "x\ry\x1b");          // the input began mid-line
    EXPECT_EQ(text(), "abcd" + words.substr(0, 64) + "\nabcd x\ny\n");
    EXPECT_EQ(run("abcd\n", "A" + words + "x\x1b."), "3:5");  // "." puts what was typed
    EXPECT_EQ(text(), "abcd" + words.substr(0, 64) + "\nabcd x" + words.substr(0, 64) + "\nabcd x\n");
}

TEST_F(InputTest, AbbreviationsAndMaps) {
    set_map("teh", "the", KEY_CTX_INPUT | KEY_CTX_REPLACE, "abbr");
    EXPECT_EQ(run("\n", "iteh \x1b"), "1:3");
    EXPECT_EQ(text(), "the \n");
    EXPECT_EQ(run("\n", "itehx\x1b"), "1:3");
    EXPECT_EQ(text(), "tehx\n");
    EXPECT_EQ(run("te\n", "Ah \x1b"), "1:3");       // only what this input typed counts
    EXPECT_EQ(text(), "teh \n");
    // A map whose right side is visual commands runs them through Ctrl-O.
    set_map("Q", "visual x", KEY_CTX_INPUT | KEY_CTX_REPLACE, nullptr);
    EXPECT_EQ(run("abc\n", "iQQ\x1b", 1, 0), "1:0");
    EXPECT_EQ(text(), "c\n");
}

TEST_F(InputTest, TwoByteCharacterStartsInput) {
    opt_hangulinsert = 1;
    EXPECT_EQ(run("ab\n", H1 "\x1b", 1, 1), "1:1");
    EXPECT_EQ(text(), "a" H1 "b\n");
}

TEST_F(InputTest, MacrosAndTheLearnBuffer) {
    const Case cases[] = {
        {"3x\nabcdef\n",  "\"ay$j@a",          1, 0, "2:0",      "3x\ndef\n"},
        {"ab\ncd\n",      "[aix\x1b]aj@a",     1, 0, "2:0",      "xab\nxcd\n"},
        {"ab\n",          "@b",                1, 0, "1:0 bell", "ab\n"},      // empty
        {"ab\n",          "@%",                1, 0, "1:0 bell", "ab\n"},
    };
    check(*this, cases, std::size(cases));
}

}  // namespace
}  // namespace morak
