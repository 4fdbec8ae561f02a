// The console driver's ANSI output: teletype writing with the cursor it tracks, the row
// operations and the role attributes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>

#include "screen/message.h"
#include "term/console.h"
#include "term/term.h"
#include "test_support.h"

namespace morak {
namespace {

// Captures the bytes the console driver sends and compares them with exact ANSI sequences, along
// with the cursor position it tracks. con_goto takes column then row, counted from 0, while the
// sequence carries row then column, counted from 1. Colour is sent late, with the next printed
// cell or row operation, and only when it has to change. The driver's state is global, so the
// table loops call SetUp again before each case. The key test stands apart and replaces standard
// input with a pipe.
std::string output_of(const std::function<void()>& step) { return test::output_of(con_flush, step); }

class Console : public testing::Test {
protected:
    void SetUp() override {
        screen_rows = 5;
        screen_cols = 40;
        current_role = ROLE_NORMAL;
        // The bytes of this reset are captured and dropped. Afterwards the next printed cell sends
        // its colour again, which the expected strings rely on.
        output_of([] { con_goto(0, 0); con_raw_mode(0); });
    }
};

// Background 1 is blue, 44 in ANSI numbering, and foreground F lies in the bright range, 90 to 97.
constexpr const char* NORMAL = "\x1b[0;97;44m";   // 0x1F, bright white on blue

TEST_F(Console, TeletypeWrapsAtOnceAfterTheLastColumn) {
    std::string out = output_of([] {
        con_goto(38, 1);
        con_put_char('a');
        con_put_char('b');
    });
    // The b fills column 39, the last, and the move to the next row is sent at once rather than
    // left to the terminal's own delayed wrap.
    EXPECT_EQ(out, std::string("\x1b[2;39H") + NORMAL + "ab\x1b[3;1H");
    EXPECT_EQ(con_cursor_row(), 2);
    EXPECT_EQ(con_cursor_column(), 0);
}

TEST_F(Console, BottomRightScrolls) {
    std::string out = output_of([] {
        con_goto(39, 4);
        con_put_char('z');
    });
    // The line feed on the bottom row scrolls the screen, so the tracked row stays 4.
    EXPECT_EQ(out, std::string("\x1b[5;40H") + NORMAL + "z\x1b[5;1H\n");
    EXPECT_EQ(con_cursor_row(), 4);
    EXPECT_EQ(con_cursor_column(), 0);
}

TEST_F(Console, ControlBytes) {
    struct Case {
        const char* what;
        std::function<void()> step;
        std::string expected;
        // The tracked position expected after the step, counted from 0.
        int row, column;
    };
    // Acting control bytes go out without a colour sequence, while a byte shown as a question mark
    // is an ordinary cell: it brings the colour and moves the cursor by one. A backspace at column
    // 0 sends nothing beyond the con_goto before it.
    const Case cases[] = {
        {"LF returns to column 0", [] { con_goto(7, 1); con_put_char('\n'); }, "\x1b[2;8H\r\n", 2, 0},
        {"LF at the bottom",       [] { con_goto(3, 4); con_put_char('\n'); }, "\x1b[5;4H\r\n", 4, 0},
        {"CR",                     [] { con_goto(3, 2); con_put_char('\r'); }, "\x1b[3;4H\r", 2, 0},
        {"BS",                     [] { con_goto(3, 2); con_put_char('\b'); }, "\x1b[3;4H\b", 2, 2},
        {"BS at column 0",         [] { con_goto(0, 2); con_put_char('\b'); }, "\x1b[3;1H", 2, 0},
        {"BEL",                    [] { con_goto(3, 2); con_put_char('\a'); }, "\x1b[3;4H\a", 2, 3},
        {"ESC is shown, not sent", [] { con_goto(0, 0); con_put_char(0x1B); }, std::string("\x1b[1;1H") + NORMAL + "?", 0, 1},
        {"C1 byte is shown",       [] { con_goto(0, 0); con_put_char(0x9B); }, std::string("\x1b[1;1H") + NORMAL + "?", 0, 1},
        {"high byte passes",       [] { con_goto(0, 0); con_put_char(0xB0); }, std::string("\x1b[1;1H") + NORMAL + "\xB0", 0, 1},
        {"not on a UTF-8 terminal", [] { terminal_utf8 = 1; con_goto(0, 0); con_put_char(0xB0); terminal_utf8 = 0; },
         std::string("\x1b[1;1H") + NORMAL + "?", 0, 1},
    };
    for (const Case& c : cases) {
        // Without this the colour would already be in force after the first shown byte, and later
        // cases would lack it.
        SetUp();
        EXPECT_EQ(output_of(c.step), c.expected) << c.what;
        EXPECT_EQ(con_cursor_row(), c.row) << c.what;
        EXPECT_EQ(con_cursor_column(), c.column) << c.what;
    }
}

// A character's cell: a wide one that does not fit before the margin starts the next row,
// a combining mark joins the character before it.
TEST_F(Console, CellsOfWideCharactersAndMarks) {
    // The arguments after the bytes are their count and their width in cells. The first wide
    // character fills columns 38 and 39, so the second starts row 2; the mark has width 0 and
    // leaves the column at 2.
    std::string out = output_of([] {
        con_goto(38, 1);
        con_put_cell("\xea\xb0\x80", 3, 2);
        con_put_cell("\xea\xb0\x80", 3, 2);
        con_put_cell("\xcc\x81", 2, 0);
    });
    EXPECT_EQ(out, std::string("\x1b[2;39H") + NORMAL + "\xea\xb0\x80\x1b[3;1H\xea\xb0\x80\xcc\x81");
    EXPECT_EQ(con_cursor_row(), 2);
    EXPECT_EQ(con_cursor_column(), 2);
}

TEST_F(Console, LineFeedMarksExOutput) {
    // Cleared first, because line feeds in earlier tests may have set it.
    ex_output_started = 0;
    output_of([] { con_put_char('\n'); });
    EXPECT_EQ(ex_output_started, 1);
}

TEST_F(Console, RowOperationsKeepTheCursor) {
    struct Case {
        const char* what;
        std::function<void()> step;
        std::string expected;
    };
    // Inserting, deleting and scrolling are followed by a move back to row 3, column 31, the place
    // con_goto(30, 2) chose. Erasing needs none, as it leaves the cursor alone. The colour goes
    // first because many terminals fill blanked cells with the current background.
    const Case cases[] = {
        {"erase to end of row", [] { con_erase_eol(); },   std::string(NORMAL) + "\x1b[K"},
        {"insert row",          [] { con_insert_row(); },  std::string(NORMAL) + "\x1b[L\x1b[3;31H"},
        {"delete row",          [] { con_delete_row(); },  std::string(NORMAL) + "\x1b[M\x1b[3;31H"},
        {"scroll down",         [] { con_scroll_down(); }, std::string(NORMAL) + "\x1b[H\x1b[L\x1b[3;31H"},
        {"cursor up",           [] { con_cursor_up(); },   "\x1b[A"},
    };
    for (const Case& c : cases) {
        SetUp();
        // Captured separately, so the move is not part of the compared bytes.
        output_of([] { con_goto(30, 2); });
        EXPECT_EQ(output_of(c.step), c.expected) << c.what;
        // Only the column is checked, since cursor up changes the row.
        EXPECT_EQ(con_cursor_column(), 30) << c.what;
    }
}

TEST_F(Console, RoleAttributesBecomeSgr) {
    struct Case {
        int role, attribute;
        const char* sgr;
    };
    // The PC order of colours has red and blue swapped against ANSI: in 1D, background 1 becomes
    // 44 and bright foreground D becomes 95. The top bit adds the 5 for blinking.
    const Case cases[] = {
        {ROLE_NORMAL,   0x1F, "\x1b[0;97;44m"},
        {ROLE_STANDOUT, 0x1D, "\x1b[0;95;44m"},
        {ROLE_QUIT,     0x07, "\x1b[0;37;40m"},
        {ROLE_POPUP,    0x2F, "\x1b[0;97;42m"},
        {ROLE_VISIBLE,  0x3F, "\x1b[0;97;46m"},
        {ROLE_BOLD,     0xE4, "\x1b[0;31;43;5m"},   // blinking red on brown
    };
    for (const Case& c : cases) {
        con_set_role_color(c.role, c.attribute);
        current_role = c.role;
        EXPECT_EQ(output_of([] { con_put_char('x'); }), std::string(c.sgr) + "x") << c.role;
    }
    // The same attribute is not sent twice.
    EXPECT_EQ(output_of([] { con_put_char('y'); }), "y");
}

TEST_F(Console, LeaveUsesTheQuitColour) {
    // Unlike a change of current_role, leaving sends its colour at once, then clears the rest of
    // the row in it.
    EXPECT_EQ(output_of([] { con_leave(); }), "\x1b[0;37;40m\x1b[K");
    EXPECT_EQ(current_role, ROLE_QUIT);
}

TEST(ConsoleKeys, TimeOutWithoutInput) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The pipe becomes standard input and stays so for the rest of the program.
    ASSERT_EQ(::dup2(fds[0], 0), 0);
    char key[4];
    long start = con_clock();
    // The pipe is empty but its write end is open, so there is neither a key nor an end of input,
    // and only the timeout can end the call, with 0.
    EXPECT_EQ(con_read_key(key, sizeof key, 3), 0);
    long waited = con_clock() - start;
    EXPECT_GE(waited, 25);
    EXPECT_LT(waited, 200);
    ASSERT_EQ(::write(fds[1], "\x1b[A", 3), 3);
    // Off a terminal the bytes are the keys, undecoded.
    EXPECT_EQ(con_read_key(key, sizeof key, 0), 1);
    EXPECT_EQ(key[0], '\x1b');
    ::close(fds[1]);
    // Bytes already in the pipe survive the closing of its write end: this call takes the bracket
    // and the next the A.
    EXPECT_EQ(con_read_key(key, sizeof key, 0), 1);
    EXPECT_EQ(con_read_key(key, sizeof key, 0), 1);
    EXPECT_EQ(key[0], 'A');
    // With the pipe drained and closed the answer is -1, distinct from the 0 of a timeout.
    EXPECT_EQ(con_read_key(key, sizeof key, 0), -1);
}

}  // namespace
}  // namespace morak
