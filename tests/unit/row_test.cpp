// Row drawing: how each kind of byte is shown, the cursor's column and sideways scrolling,
// and the update of the cursor's row by the characters that differ.
#include "screen/row.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "main/entry.h"
#include "options/options.h"
#include "screen/redraw.h"
#include "term/term.h"
#include "screen_grid.h"
#include "test_support.h"

namespace morak {
namespace {

// Many expected values are worked out from 40 columns, such as offsets 39 and 40 around the right
// edge, so changing COLS means reworking the tables.
constexpr int ROWS = 10, COLS = 40;

// Captures the bytes the drawing code sends and replays them on a grid that stands in for the
// screen. Tests can thus check both the exact bytes and what a user would see.
class Row : public testing::Test {
protected:
    void SetUp() override { use_terminal(test::GRID_TERMCAP); }

    // A fresh description, screen and option set.
    void use_terminal(const char* termcap) {
        // TERMCAP has to be set before term_setup, which takes the terminal description from it.
        // The screen size is assigned after that call, so the tests run with these values.
        setenv("TERMCAP", termcap, 1);
        opt_pcbios = 0;
        edit_mode = VISUAL_MODE;
        term_setup("t");
        screen_rows = ROWS;
        screen_cols = COLS;
        opt_list = opt_number = opt_charattr = opt_hideformat = 0;
        opt_tabstop.value = 8;
        opt_sidescroll.value = 8;
        top_line = 1;
        left_col = 0;
        // With no remembered row, the first update_line of a test draws the row whole.
        smart_line = 0;
        marked_start_line = marked_end_line = 0;
        marked_changed = 0;
        grid = test::Grid(ROWS, COLS);
    }

    // The bytes step sends; they are also applied to the grid.
    std::string sent(const std::function<void()>& step) {
        // The same bytes are returned and fed to the grid, so the grid keeps following the screen
        // over several calls of one test.
        std::string bytes = test::output_of(flush_output, step);
        grid.feed(bytes);
        return bytes;
    }

    // The cursor's row is drawn with old_text, then brought to new_text: the bytes sent for
    // that, and the row must then read as a fresh drawing of new_text.
    struct Update {
        const char* name;
        std::string old_text, new_text;
        std::string bytes;
    };
    void check_updates(const std::vector<Update>& cases) {
        for (const Update& c : cases) {
            SCOPED_TRACE(c.name);
            // Forgetting the remembered row forces old_text to be drawn whole, so the previous
            // case cannot influence this one.
            smart_line = 0;
            sent([&] { update_line(c.old_text.c_str(), 1, 1); });
            forget_terminal_state();  // each case's bytes start with a full motion
            // The old row must now be remembered; otherwise the next call would draw the whole
            // row, and the expected bytes would be wrong.
            EXPECT_EQ(smart_line, 1);
            EXPECT_EQ(sent([&] { update_line(c.new_text.c_str(), 1, 1); }), c.bytes);
            test::Grid fresh(ROWS, COLS);
            forget_terminal_state();  // this drawing does not reach the grid
            // This output goes to the second grid only, yet it changes what the terminal code
            // believes about the cursor. That is why the state is forgotten before and after it.
            fresh.feed(test::output_of(flush_output, [&] { draw_line(c.new_text.c_str(), 1, 0); }));
            forget_terminal_state();
            EXPECT_EQ(grid.row(0), fresh.row(0));
        }
    }

    test::Grid grid{ROWS, COLS};
};

TEST_F(Row, EachKindOfByteIsShownByItsRule) {
    struct Case {
        const char* name;
        std::string text;
        unsigned char list, number, hideformat;
        std::string shown;
    };
    // 39 columns are filled, so one is left: too narrow for a two-byte character, which is then
    // shown as "~".
    const std::string edge = std::string(COLS - 1, 'a');
    const Case cases[] = {
        {"tab to the next stop", "abc\td", 0, 0, 0, "abc     d"},
        {"tab with list", "abc\td", 1, 0, 0, "abc^Id$"},
        {"control bytes and DEL", "\x01x\x7f", 0, 0, 0, "^Ax^?"},
        {"two-byte character", "\xb0\xa1z", 0, 0, 0, "\xb0\xa1z"},
        {"two-byte character at the right edge", edge + "\xb0\xa1", 0, 0, 0, edge + "~"},
        {"line number", "text", 0, 1, 0, "     7  text"},
        {"formatting line hidden", ".TH x", 0, 0, 1, ""},
        {"partnerless first byte", "ab\xb0", 0, 0, 0, "ab~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the options and the grid, so it has to come before the case sets its own options.
        use_terminal(test::GRID_TERMCAP);
        opt_list = c.list;
        opt_number = c.number;
        opt_hideformat = c.hideformat;
        sent([&] { draw_line(c.text.c_str(), 7, 0); });
        EXPECT_EQ(grid.row(0), c.shown);
        EXPECT_EQ(grid.cursor_row(), 1);
        EXPECT_EQ(grid.cursor_col(), 0);
    }
}

// The codes "\fB" and "\fR" produce attributes but no cells, so three letters fill three columns
// and only the middle one is bold.
TEST_F(Row, FontCodesSwitchTheAttributeAndTakeNoColumns) {
    opt_charattr = 1;
    sent([] { draw_line("a\\fBb\\fRc", 1, 0); });
    EXPECT_EQ(grid.row(0), "abc");
    EXPECT_EQ(grid.attributes(0).substr(0, 3), " b ");
    EXPECT_EQ(has_font_codes(1, "a\\fBb"), 1);
    // "\f" at the end of the text has no font letter after it and so is not a code.
    EXPECT_EQ(has_font_codes(2, "a\\f"), 0);
    opt_charattr = 0;
    EXPECT_EQ(has_font_codes(1, "a\\fBb"), 0);
}

// After 40 characters the terminal has already moved to the next row by itself; a newline on top
// of that would skip a row.
TEST_F(Row, AFullRowOnAWrappingTerminalGetsNoNewline) {
    std::string full(COLS, 'x');
    std::string bytes = sent([&] { draw_line(full.c_str(), 1, 0); });
    EXPECT_EQ(bytes, full);
    EXPECT_EQ(grid.cursor_row(), 1);
    wraps_at_margin = 0;  // the terminal waits at the margin (xn): the newline moves on
    EXPECT_EQ(sent([&] { draw_line(full.c_str(), 1, 0); }), full + "\n\r");
}

TEST_F(Row, HardwareTabsOnlyToMultiplesOfEight) {
    hardware_tabs = 1;
    EXPECT_EQ(sent([] { draw_line("a\tb", 1, 0); }), "a\tb\n\r");
    opt_tabstop.value = 4;
    // A terminal's tab moves to multiples of 8, so with a tab stop of 4 spaces are sent instead:
    // three of them take the "b" to column 4.
    EXPECT_EQ(sent([] { draw_line("a\tb", 1, 0); }), "a   b\n\r");
}

// With hardware tabs a row is cleared before a line with a TAB, whose TAB bytes pass over the
// old text; before any other line only after its text, where the old text reached further.
TEST_F(Row, HardwareTabsClearFirstOnlyBeforeATab) {
    hardware_tabs = 1;
    struct Case {
        const char* name;
        const char* old_text;
        const char* new_text;
        const char* bytes;
        const char* shown;
    };
    const Case cases[] = {
        {"a TAB: cleared first",            "abcdefghijklm", "a\tb",   "\x1b[Ka\tb\n\r",   "a       b"},
        {"longer, no TAB: nothing cleared", "abc",           "abcdef", "abcdef\n\r",       "abcdef"},
        {"shorter, no TAB: cleared after",  "abcdef",        "abc",    "abc\x1b[K\n\r",    "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The grid is not reset between cases, so the old text is drawn with clearing allowed as
        // well. Moving back to the top left inside this step keeps cursor motion out of the bytes
        // compared next.
        sent([&] { move_to(0, 0); draw_line(c.old_text, 1, 1); move_to(0, 0); });
        EXPECT_EQ(sent([&] { draw_line(c.new_text, 1, 1); }), c.bytes);
        EXPECT_EQ(grid.row(0), c.shown);
    }
}

TEST_F(Row, TheViewStartsAtLeftCol) {
    // The tab covers columns 0 to 7, "a" is at 8, "b" at 9 and "^A" at 10 and 11. Starting at
    // column 2 leaves six blanks of the tab in view.
    left_col = 2;
    sent([] { draw_line("\tab\x01", 1, 0); });
    EXPECT_EQ(grid.row(0), "      ab^A");
    left_col = 11;  // the '^' of ^A lies left of the view: a space stands for the A
    EXPECT_EQ(sent([] { draw_line("\tab\x01", 1, 0); }), " \n\r");
    opt_list = 1;
    left_col = 20;
    EXPECT_EQ(sent([] { draw_line("short", 1, 0); }), "\n\r") << "nothing of the line shows";
}

TEST_F(Row, MarkedRegionIsHighlighted) {
    marked_start_line = 2;
    marked_end_line = 3;
    marked_start_byte = 1;
    marked_end_byte = 3;
    sent([] {
        draw_line("abcde", 1, 0);
        draw_line("abcde", 2, 0);
        draw_line("abcde", 3, 0);
    });
    EXPECT_EQ(grid.attributes(0).substr(0, 5), "     ");
    EXPECT_EQ(grid.attributes(1).substr(0, 5), " vvvv");
    EXPECT_EQ(grid.attributes(2).substr(0, 5), "vvv  ");
}

TEST_F(Row, MarkToColumn) {
    struct Case {
        std::string text;
        int offset;
        int inputting;
        unsigned char list;
        int column;
    };
    // In "abc\td" the tab fills columns 3 to 7, so the cursor sits on 7 in command mode and on 3
    // while typing. With list the tab is two cells wide, which puts "d" at 5. END_OF_LINE gives
    // the column just after the last character.
    const Case cases[] = {
        {"abc\td", 3, 0, 0, 7},            // command mode: the tab's last cell
        {"abc\td", 3, 1, 0, 3},            // typing: its first
        {"abc\td", 4, 0, 0, 8},
        {"abc\td", 3, 0, 1, 3},            // list: the tab is "^I"
        {"abc\td", 4, 0, 1, 5},
        {"\tx", 0, 0, 0, 7},
        {"\tx", 0, 1, 0, 0},
        {"\xb0\xa1z", 1, 0, 0, 0},         // the second byte: the character's column
        {"\xb0\xa1z", 2, 0, 0, 2},
        {"\x01" "a", 1, 0, 0, 2},
        {"abc", END_OF_LINE, 1, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " at " + std::to_string(c.offset));
        opt_list = c.list;
        change_count++;
        EXPECT_EQ(mark_to_column(make_mark(1, c.offset), c.text.c_str(), c.inputting), c.column);
    }
}

TEST_F(Row, MarkToColumnCountsOnFromItsLastAnswer) {
    const char* text = "a\tb\xb0\xa1" "c\td";
    const int columns[] = {0, 1, 8, 9, 9, 11, 12, 16};  // by offset, typing
    // The order goes forward, backward and twice to the same offset, so a wrong continuation from
    // the remembered position would show up.
    const int order[] = {0, 2, 3, 6, 7, 4, 1, 5, 5, 7, 0};
    for (int offset : order) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(mark_to_column(make_mark(4, offset), text, 1), columns[offset]);
    }
    // Another line, or a change to the text, counts from the start again.
    EXPECT_EQ(mark_to_column(make_mark(5, 2), "xyz", 1), 2);
    change_count++;
    EXPECT_EQ(mark_to_column(make_mark(5, 2), "\t\tz", 1), 16);
    // The change count is not raised here: a new tab stop alone must already make the remembered
    // column invalid. Two tabs then end at 8 instead of 16.
    opt_tabstop.value = 4;
    EXPECT_EQ(mark_to_column(make_mark(5, 2), "\t\tz", 1), 8);
}

TEST_F(Row, PlaceCursorScrollsSideways) {
    std::string text(60, 'x');
    struct Case {
        const char* name;
        std::string text;
        int start_left, offset;
        unsigned char number;
        int left, column;
    };
    // The view moves in steps of 8 until the cursor fits. Offset 50 needs two steps, 50 - 16 = 34.
    // Line numbers take 8 columns and leave 32 for text, so offset 32 already scrolls. A two-byte
    // character at 39 would need column 40 as well, so it scrolls too.
    const Case cases[] = {
        {"inside the view", text, 0, 39, 0, 0, 39},
        {"past the right edge", text, 0, 40, 0, 8, 32},
        {"two steps", text, 0, 50, 0, 16, 34},
        {"back to the left", text, 16, 3, 0, 0, 3},
        {"with the number", text, 0, 31, 1, 0, 31},
        {"with the number, past the edge", text, 0, 32, 1, 8, 24},
        {"two-byte character in the last column", std::string(39, 'x') + "\xb0\xa1", 0, 39, 0, 8, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        left_col = c.start_left;
        opt_number = c.number;
        must_redraw = 0;
        // Starts from an empty range of changed lines, so a range found afterwards was set by
        // place_cursor.
        change_from = LINE_INFINITY;
        change_old_end = change_new_end = 0;
        top_line = 3;
        EXPECT_EQ(place_cursor(make_mark(5, c.offset), c.text.c_str(), 0), c.column + (c.number ? 8 : 0));
        EXPECT_EQ(left_col, c.left);
        EXPECT_EQ(cursor_row, 2);
        EXPECT_EQ(must_redraw, c.left != c.start_left ? 1 : 0);
        // A sideways move shifts every row on the screen, so the range to redraw has to reach past
        // the last line.
        if (c.left != c.start_left) {
            EXPECT_EQ(change_new_end, LINE_INFINITY);
        }
    }
}

TEST_F(Row, UpdateSendsOnlyWhatDiffers) {
    // The shorter output wins. Between "X" and "Y" the four letters "bcde" cost less than a
    // six-byte cursor motion, while eight letters cost more than the seven-byte one. Near the end
    // of the row, sending the one following letter again is shorter than an insert sequence. A
    // two-byte character takes two inserts or two deletes, one for each column.
    check_updates({
        {"one character typed", "abcdef", "abcXdef", "\x1b[1;4H\x1b[@X"},
        {"one character deleted", "abcdef", "abdef", "\x1b[1;3H\x1b[P"},
        {"one character replaced", "abcdef", "abXdef", "\x1b[1;3HX"},
        {"end cut off", "abcdef", "abc", "\x1b[1;4H\x1b[K"},
        {"nothing changed", "abcdef", "abcdef", ""},
        {"close changes re-send what lies between", "abcdef", "XbcdeY", "\x1b[1;1HXbcdeY"},
        {"far changes move the cursor", "abcdefghij", "XbcdefghiY", "\x1b[1;1HX\x1b[1;10HY"},
        {"two-byte character typed", "abcd", "a\xb0\xa1" "bcd", "\x1b[1;2H\x1b[@\x1b[@\xb0\xa1"},
        {"two-byte character deleted", "a\xb0\xa1" "bcd", "abcd", "\x1b[1;2H\x1b[P\x1b[P"},
        {"half of an old two-byte character is not kept", "\xb0" "ax", "zax", "\x1b[1;1Hza"},
        {"deleted before a change further on", "abcdefghij", "abdefgXhij", "\x1b[1;3H\x1b[Pdefg\x1b[@X"},
        {"typed near the end: the rest is sent", "abcd", "abcXd", "\x1b[1;4HXd"},
    });
}

TEST_F(Row, UpdateWithoutCharacterInsertion) {
    // This description has no sequence for inserting or deleting a character, so everything from
    // the change on is sent again. A shorter text then needs a clear to remove the old last
    // letter.
    use_terminal("t|test:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:am:");
    check_updates({
        {"typed: the rest is sent again", "abcdef", "abcXdef", "\x1b[1;4HXdef"},
        {"deleted: the rest is sent again", "abcdef", "abdef", "\x1b[1;3Hdef\x1b[K"},
    });
    // Adds only insert mode, which has to be switched off again after the character, or later text
    // would push the row along.
    use_terminal("t|test:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:im=\\E[4h:ei=\\E[4l:am:");
    check_updates({
        {"insert mode around the character", "abcdef", "abcXdef", "\x1b[1;4H\x1b[4hX\x1b[4l"},
    });
}

TEST_F(Row, UpdateWithTheLineNumber) {
    opt_number = 1;
    smart_line = 0;
    sent([] { update_line("abcd", 1, 1); });
    EXPECT_EQ(grid.row(0), "     1  abcd");
    // The number takes 8 columns, so "X" belongs at column 10 and the cursor stands at 12 after
    // the first update. The terminal state was not forgotten, so two backspaces do instead of a
    // full motion.
    EXPECT_EQ(sent([] { update_line("abXcd", 1, 1); }), "\b\b\x1b[@X");
    EXPECT_EQ(grid.row(0), "     1  abXcd");
}

TEST_F(Row, AnUnchangedTextIsOnlyRemembered) {
    sent([] { update_line("old row", 1, 1); });
    smart_line = 0;
    // A last argument of 0 says the text has not changed, so nothing is sent although the grid
    // still shows "old row". The row is remembered all the same, ready for the next comparison.
    EXPECT_EQ(sent([] { update_line("abcdef", 1, 0); }), "");
    EXPECT_EQ(smart_line, 1);
    // row_image is compared by length, and the seventh character shows that blanks follow the
    // text.
    EXPECT_EQ(std::string(row_image, 7), "abcdef ");
}

TEST_F(Row, RowsThatCannotBeComparedAreDrawnWhole) {
    sent([] { update_line("abcdef", 1, 1); });
    // A changed mark can alter highlighting without altering a letter, which a comparison of
    // characters would miss. The row is therefore drawn whole even though its text is the same.
    marked_changed = 1;
    forget_terminal_state();
    std::string bytes = sent([] { update_line("abcdef", 1, 1); });
    EXPECT_EQ(bytes, "\x1b[1;1Habcdef\x1b[K\n\r");
    EXPECT_EQ(smart_line, 0);
    marked_changed = 0;
    // With the flag cleared, this whole drawing fills the remembered row again, so the check after
    // the font codes starts from 1.
    sent([] { update_line("abcdef", 1, 1); });
    EXPECT_EQ(smart_line, 1);
    opt_charattr = 1;
    sent([] { update_line("a\\fBb", 1, 1); });
    EXPECT_EQ(grid.row(0), "ab");
    EXPECT_EQ(smart_line, 0) << "the remembered row is gone";
}

}  // namespace
}  // namespace morak
