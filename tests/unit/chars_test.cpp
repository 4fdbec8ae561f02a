// The character module: boundaries and widths in both modes, what the terminal is sent for a
// character, typed characters made text, case changes, word characters and byte streams.
#include "store/chars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/options.h"
#include "store/lines.h"
#include "term/term.h"
#include "test_support.h"

namespace morak {
namespace {

// Every test here runs on shared globals: the text mode in opt_utf8, the terminal's encoding in
// terminal_utf8, and the class table that build_char_classes fills. The table differs between the
// text modes, so tests change mode through mode() and not by setting opt_utf8 alone.
class CharsTest : public ::testing::Test {
protected:
    // Each test starts with two-byte text on a byte terminal. The table is built last because it
    // depends on opt_utf8. The tab widths expected below, such as 6 from column 2, hold only with
    // a tab stop of 8.
    void SetUp() override {
        opt_pcbios = 0;
        opt_tabstop.value = 8;
        opt_utf8 = 0;
        terminal_utf8 = 0;
        build_char_classes(opt_flipcase);
    }
    void TearDown() override {
        opt_utf8 = 0;
        terminal_utf8 = 0;
    }
    // Leaves terminal_utf8 alone, so that a test can combine either text mode with either kind of
    // terminal, such as two-byte text on a UTF-8 terminal.
    void mode(bool utf8) {
        opt_utf8 = utf8;
        build_char_classes(opt_flipcase);
    }
    test::CapturedOutput screen;
};

// Walks each text forward once with char_len_at and then holds the other boundary functions to the
// starts that walk found, at every byte offset including those inside a character.
TEST_F(CharsTest, BoundariesAndWidthsInBothModes) {
    struct Case {
        const char*      name;
        bool             utf8;
        std::string      text;
        std::vector<int> starts;  // where each character begins
        std::vector<int> widths;  // its columns, shown from column 0 on
    };
    // Some literals are split, as in "\xb0" "Ab", because a hex escape would otherwise swallow a
    // following letter that is a hex digit. In the "control and tab" row, \x01 takes two columns
    // as ^A, so the tab begins at column 2 and fills 6 to reach column 8. A mark after a tab or a
    // C1 control does not join it and becomes a character of its own.
    const Case cases[] = {
        {"ascii",                 true,  "ab",                       {0, 1},       {1, 1}},
        {"hangul",                true,  "\xea\xb0\x80\xeb\x82\x98", {0, 3},       {2, 2}},
        {"accented latin",        true,  "\xc3\xa9z",                {0, 2},       {1, 1}},
        {"combining mark",        true,  "e\xcc\x81x",               {0, 3},       {1, 1}},
        {"two marks on hangul",   true,  "\xea\xb0\x80\xcc\x81\xcc\x82", {0},      {2}},
        {"mark with no base",     true,  "\xcc\x81" "a",             {0, 2},       {1, 1}},
        {"emoji",                 true,  "\xf0\x9f\x98\x80" "a",     {0, 4},       {2, 1}},
        {"invalid bytes",         true,  "\xb0\xa1z",                {0, 1, 2},    {1, 1, 1}},
        {"cut short",             true,  "\xea\xb0",                 {0, 1},       {1, 1}},
        {"overlong",              true,  "\xc0\xaf",                 {0, 1},       {1, 1}},
        {"surrogate",             true,  "\xed\xa0\x80",             {0, 1, 2},    {1, 1, 1}},
        {"C1 control",            true,  "\xc2\x85\xcc\x81",         {0, 2},       {1, 1}},
        {"control and tab",       true,  "\x01\t",                   {0, 1},       {2, 6}},
        {"mark after a tab",      true,  "\t\xcc\x81",               {0, 1},       {8, 1}},
        {"two-byte pairs",        false, "a\xb0" "Ab\xc4\xa1\xb5",   {0, 1, 3, 4, 6}, {1, 2, 1, 2, 1}},
        {"utf-8 bytes, two-byte", false, "\xea\xb0\x80",             {0, 2},       {2, 1}},
        {"pair with a control",   false, "\xb0\x01",                 {0},          {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode(c.utf8);
        const char* t = c.text.data();
        const int n = static_cast<int>(c.text.size());
        std::vector<int> starts, widths;
        // The running column has to be passed on, since the width of a tab depends on where it
        // begins.
        int column = 0;
        for (int i = 0; i < n; i += char_len_at(t, n, i)) {
            starts.push_back(i);
            widths.push_back(char_width_at(t, n, i, column));
            column += widths.back();
        }
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(widths, c.widths);
        EXPECT_EQ(char_count(t, n), static_cast<int>(c.starts.size()));
        // At the end of the text the length is 0, which is not a usable step: a walk has to stop
        // on its offset, as the loop above does.
        EXPECT_EQ(char_len_at(t, n, n), 0);
        // Every byte belongs to the character that begins at or before it.
        for (int i = 0, k = 0; i < n; ++i) {
            while (k + 1 < static_cast<int>(starts.size()) && starts[k + 1] <= i) ++k;
            EXPECT_EQ(char_start(t, n, i), starts[k]) << i;
            int next = k + 1 < static_cast<int>(starts.size()) ? starts[k + 1] : n;
            // From a byte inside a character, next_char goes to the start of the following
            // character, and to n from the last one.
            EXPECT_EQ(next_char(t, n, i), next) << i;
            // The step back is counted from the character that holds byte i, not from i itself. In
            // the hangul row, offset 4 lies in the second character, so the result is 0 and not 3.
            // The first character has nothing before it and also gives 0.
            EXPECT_EQ(prev_char(t, n, i), k > 0 ? starts[k - 1] : 0) << i;
            // The two-byte rule still calls a lone first byte at the end a first byte.
            bool longer = next - starts[k] > 1 || (!c.utf8 && (c.text[i] & 0x80));
            // The kinds are 0 for a single byte, 1 for the first byte of a longer character and 2
            // for any later byte. The "two-byte pairs" row gives 0, 1, 2, 0, 1, 2, 1. A plain
            // letter can be kind 1 too: the e that carries a combining mark begins a three-byte
            // character.
            EXPECT_EQ(byte_kind(c.text.c_str(), i), i > starts[k] ? 2 : longer ? 1 : 0) << i;
        }
        // The end offset is a valid position: it is its own start, and stepping back from it
        // reaches the last character, so a backward walk can begin there.
        EXPECT_EQ(char_start(t, n, n), n);
        EXPECT_EQ(prev_char(t, n, n), starts.back());
    }
}

// The width computed beforehand and the width returned by the actual output must be the same
// number for the same flags, otherwise a caller's idea of the cursor column would drift from the
// screen.
TEST_F(CharsTest, WhatTheTerminalIsSent) {
    struct Case {
        const char* name;
        bool        utf8;
        bool        terminal;  // a UTF-8 terminal
        int         how;
        std::string text;      // one character
        std::string sent;
        int         columns;
    };
    // The UTF-8 form of U+FFFD, the replacement character: three bytes, one column.
    const std::string fffd = "\xef\xbf\xbd";
    // In the listing rows each byte that cannot be shown becomes a backslash and three octal
    // digits, so \xc2\x85 gives \302\205 in 8 columns. A mark with no base gets a blank to sit on,
    // or it would combine with whatever is already on the screen. A pair whose converted glyph is
    // only one column wide is padded with a blank to keep its two columns. The width of a pair
    // with a control depends on the terminal: 3 on a byte terminal, 2 on a UTF-8 one.
    const Case cases[] = {
        {"hangul",                     true,  true,  0,          "\xea\xb0\x80", "\xea\xb0\x80", 2},
        {"invalid byte",               true,  true,  0,          "\xb0",         fffd,           1},
        {"invalid byte, other term",   true,  false, 0,          "\xb0",         "?",            1},
        {"C1 control",                 true,  true,  0,          "\xc2\x85",     fffd,           1},
        {"mark with no base",          true,  true,  0,          "\xcc\x81",     " \xcc\x81",    1},
        {"letter and mark",            true,  true,  0,          "e\xcc\x81",    "e\xcc\x81",    1},
        {"list: invalid byte",         true,  true,  SHOW_OCTAL, "\xb0",         "\\260",        4},
        {"list: C1 control",           true,  true,  SHOW_OCTAL, "\xc2\x85",     "\\302\\205",   8},
        {"list: hangul",               true,  true,  SHOW_OCTAL, "\xea\xb0\x80", "\xea\xb0\x80", 2},
        {"control",                    true,  true,  0,          "\x01",         "^A",           2},
        {"tab",                        true,  true,  0,          "\t",           "        ",     8},
        {"tab as control",             true,  true,  SHOW_TAB_AS_CONTROL, "\t",  "^I",           2},
        {"raw control",                true,  true,  SHOW_RAW_CONTROLS,   "\x1b", "\x1b",        1},
        {"pair, byte terminal",        false, false, 0,          "\xb0\xa1",     "\xb0\xa1",     2},
        {"pair with a control",        false, false, 0,          "\xb0\x01",     "\xb0^A",       3},
        {"list: pair",                 false, false, SHOW_OCTAL, "\xb0" "A",     "\\260A",       5},
        {"pair, utf-8 terminal",       false, true,  0,          "\xb0\xa1",     "\xea\xb0\x80", 2},
        {"narrow glyph keeps 2",       false, true,  0,          "\xa1\xa4",     "\xc2\xb7 ",    2},
        {"pair that does not convert", false, true,  0,          "\xc9\xa1",     fffd + fffd,    2},
        {"keeps a printable second",   false, true,  0,          "\x80" "A",     fffd + "A",     2},
        {"pair with a control, utf-8", false, true,  0,          "\xb0\x01",     fffd + fffd,    2},
        {"lone first byte",            false, true,  0,          "\xb0",         fffd,           1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode(c.utf8);
        terminal_utf8 = c.terminal;
        // Discards output left from before this case, so that the comparison below sees only what
        // put_char_at sends.
        screen.take_raw();
        const int n = static_cast<int>(c.text.size());
        // The row must hold exactly one character; otherwise the calls below would cover only part
        // of it and the expected bytes would mean nothing.
        ASSERT_EQ(char_len_at(c.text.data(), n, 0), n);
        EXPECT_EQ(char_width_at(c.text.data(), n, 0, 0, c.how), c.columns);
        EXPECT_EQ(put_char_at(c.text.data(), n, 0, 0, c.how), c.columns);
        EXPECT_EQ(screen.take_raw(), c.sent);
    }
}

// Messages keep their control bytes; high bytes follow the mode; the width counts columns.
TEST_F(CharsTest, PutTextShowsMessagesByCharacter) {
    mode(true);
    terminal_utf8 = 1;
    screen.take_raw();
    // The 8 columns are five for the quotes, the f, the replaced byte and the space, two for the
    // hangul, and one for the newline, which counts like any other raw control.
    EXPECT_EQ(put_text("\"f\xb0\" \xea\xb0\x80\n"), 8);
    EXPECT_EQ(screen.take_raw(), "\"f\xef\xbf\xbd\" \xea\xb0\x80\n");
    EXPECT_EQ(text_width("\xea\xb0\x80\xea\xb0\x80"), 4);
    mode(false);
    terminal_utf8 = 0;
    EXPECT_EQ(put_text("a\xb0\xa1\x1b"), 4);
    EXPECT_EQ(screen.take_raw(), "a\xb0\xa1\x1b");
}

// Typed bytes arrive in the terminal's encoding and are converted within the caller's buffer. The
// result is the new length, or -1 when the character has no form in the text's encoding.
TEST_F(CharsTest, TypedCharactersBecomeText) {
    struct Case {
        const char* name;
        bool        utf8;
        bool        terminal;
        std::string typed;
        int         result;
        std::string text;
    };
    const Case cases[] = {
        {"hangul into two-byte text", false, true,  "\xea\xb0\x80",     2,  "\xb0\xa1"},
        {"no two-byte form",          false, true,  "\xf0\x9f\x98\x80", -1, ""},
        {"not a whole character",     false, true,  "\xea\xb0",         2,  "\xea\xb0"},
        {"byte terminal",             false, false, "\xb0\xa1",         2,  "\xb0\xa1"},
        {"utf-8 text",                true,  true,  "\xea\xb0\x80",     3,  "\xea\xb0\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mode(c.utf8);
        terminal_utf8 = c.terminal;
        // Only two-byte text on a UTF-8 terminal needs a whole sequence, and its length comes from
        // the first byte alone: \xea announces 3 even in the row where just two bytes were typed.
        // In the other combinations each byte stands for itself.
        EXPECT_EQ(typed_char_length(c.typed[0]), !c.utf8 && c.terminal ? 3 + (c.typed.size() == 4) : 1);
        std::string keys = c.typed;
        int n = typed_to_text(keys.data(), static_cast<int>(keys.size()));
        EXPECT_EQ(n, c.result);
        // A result of -1 must not reach substr, where the cast would turn it into a huge length
        // and select the whole buffer.
        if (n > 0) {
            EXPECT_EQ(keys.substr(0, static_cast<std::size_t>(n)), c.text);
        }
    }
}

TEST_F(CharsTest, CaseChangesAndWordCharacters) {
    struct Case {
        bool        utf8;
        std::string text;
        CaseChange  how;
        std::string changed;
    };
    const Case cases[] = {
        {true,  "\xc3\xa9",     CASE_UPPER, "\xc3\x89"},        // é É
        {true,  "\xd0\x94",     CASE_FLIP,  "\xd0\xb4"},        // Д д
        {true,  "\xc8\xba",     CASE_LOWER, "\xe2\xb1\xa5"},    // Ⱥ ⱥ: the lower case is longer
        {true,  "e\xcc\x81",    CASE_UPPER, "E\xcc\x81"},       // the mark stays
        {true,  "\xb0",         CASE_UPPER, "\xb0"},
        {true,  "\xea\xb0\x80", CASE_FLIP,  "\xea\xb0\x80"},
        {false, "\x87",         CASE_UPPER, "\x80"},            // a flipcase pair
        {false, "\xb0" "a",     CASE_UPPER, "\xb0" "a"},        // a two-byte character stays
        {false, "a",            CASE_FLIP,  "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        mode(c.utf8);
        // The result goes to a separate buffer because it can outgrow its source: Ⱥ has two bytes
        // and its lower case three. The text is read back by the returned length.
        char out[CHAR_MAX_BYTES + 4];
        int n = change_case_at(c.text.data(), static_cast<int>(c.text.size()), 0, c.how, out);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), c.changed);
    }

    mode(true);
    // The characters begin at offsets 0, 3, 4 and 7, and the mark occupies 8 and 9. Looking back
    // from the end therefore has to pass over the mark to find the e.
    const std::string line = "\xea\xb0\x80" "a\xe2\x80\x94" "e\xcc\x81";  // 가 a — é
    const int n = static_cast<int>(line.size());
    EXPECT_TRUE(word_char_at(line.data(), n, 0));
    EXPECT_TRUE(word_char_at(line.data(), n, 3));
    EXPECT_FALSE(word_char_at(line.data(), n, 4));
    EXPECT_TRUE(word_char_before(line.data(), 3));
    EXPECT_FALSE(word_char_before(line.data(), 7));
    EXPECT_TRUE(word_char_before(line.data(), n));
    EXPECT_FALSE(word_char_before("\x80\x80", 2));  // continuation bytes alone are no letter
    // The flipcase pairs are code-page bytes: no class of their own in UTF-8 text.
    EXPECT_EQ(char_class[0x87], 0);
    mode(false);
    EXPECT_NE(char_class[0x87], 0);
    // These bytes are the same hangul that counts as a word character in UTF-8 text; in two-byte
    // mode it does not.
    EXPECT_FALSE(word_char_at("\xb0\xa1", 2, 0));
}

// CharSplitter sees one byte at a time and must answer before the next arrives, so it keeps state
// between calls and each stream needs its own object.
TEST_F(CharsTest, StreamsSplitIntoCharactersAndUtf8IsRecognised) {
    struct Case {
        bool        utf8;
        std::string bytes;
        std::string starts;  // '1' where a character begins
    };
    // After \xea the splitter expects continuation bytes, but an a in their place begins a new
    // character. In two-byte mode the A after \xb0 is the second half of a pair and begins
    // nothing.
    const Case cases[] = {
        {true,  "a\xea\xb0\x80\xb0" "b", "110011"},
        {true,  "\xea" "a",              "11"},
        {false, "a\xb0" "Ab",            "1101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        mode(c.utf8);
        CharSplitter split;
        std::string starts;
        for (char b : c.bytes) starts += split.starts(static_cast<unsigned char>(b)) ? '1' : '0';
        EXPECT_EQ(starts, c.starts);
    }
    // One bad sequence makes the whole text fail, and so does a character cut off at the end.
    EXPECT_TRUE(text_is_utf8("\xea\xb0\x80" "a\xc3\xa9", 6));
    EXPECT_FALSE(text_is_utf8("a\xb0", 2));
    EXPECT_FALSE(text_is_utf8("\xed\xa0\x80", 3));
    EXPECT_FALSE(text_is_utf8("\xea\xb0", 2));
}

}  // namespace
}  // namespace morak
