// Redraw: how reported changes merge into one region, which rows a moving marked region
// schedules, the full reset, and what the screen shows and costs after each kind of redraw.
#include "screen/redraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "main/entry.h"
#include "options/options.h"
#include "screen/message.h"
#include "screen/row.h"
#include "store/modify.h"
#include "term/console.h"
#include "term/term.h"
#include "screen_grid.h"
#include "store_fixture.h"
#include "test_support.h"

namespace morak {
namespace {

// INF serves two ends: as `from` it means that nothing is pending, and as either end it means that
// the change reaches to the end of the text.
constexpr std::int32_t INF = LINE_INFINITY;

// The defaulted comparison checks all three fields, so a wrong end fails a case even when the
// start is right.
struct Region {
    std::int32_t from, old_end, new_end;
    bool operator==(const Region&) const = default;
};
Region pending() { return {change_from, change_old_end, change_new_end}; }
// An idle region is {INF, 0, 0}, the same value a full reset leaves behind. must_redraw and
// marked_changed are not part of it, so a test that checks must_redraw sets it separately.
void clear_pending() {
    change_from = INF;
    change_old_end = change_new_end = 0;
}

TEST(Redraw, ChangesMergeIntoOneRegion) {
    struct Call { std::int32_t after, pre, post; };
    struct Case {
        const char* name;
        std::vector<Call> calls;
        Region expected;
    };
    // A merge at one place keeps the net growth. Two insertions of {5, 6, 7} add one line each, so
    // the result ends at 7 and its old end is 7 - 2 = 5. Once the changes start at different lines
    // both ends go to INF, and the start is the smallest one seen.
    const Case cases[] = {
        {"one change", {{5, 6, 7}}, {5, 6, 7}},
        {"two insertions at one place", {{5, 6, 7}, {5, 6, 7}}, {5, 5, 7}},
        {"a longer change at one place", {{5, 6, 6}, {5, 9, 9}}, {5, 9, 9}},
        {"changes apart widen to the end", {{5, 6, 7}, {10, 11, 11}}, {5, INF, INF}},
        {"an earlier change moves the start", {{5, 6, 7}, {10, 11, 11}, {2, 3, 3}}, {2, INF, INF}},
        {"everything", {{0, INF, INF}, {0, INF, INF}}, {0, INF, INF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_pending();
        // Cleared for each case, so that the check below proves that redraw_range itself asks for
        // the redraw.
        must_redraw = 0;
        for (const Call& call : c.calls) redraw_range(call.after, call.pre, call.post);
        EXPECT_EQ(pending(), c.expected);
        EXPECT_EQ(must_redraw, 1);
    }
}

TEST(Redraw, MarkedRegionSchedulesTheRowsThatChange) {
    struct Case {
        const char* name;
        std::int32_t drawn_start, drawn_end;  // region as drawn; 0 none
        Mark visible, mark;
        int by_lines;
        Region expected;
        std::int32_t start, end;
        int start_byte, end_byte;
    };
    const Case cases[] = {
        {"new region", 0, 0, make_mark(3, 2), make_mark(7, 4), 0, {3, 7, 7}, 3, 7, 2, 5},
        {"end moves down", 3, 7, make_mark(3, 0), make_mark(9, 0), 0, {7, 9, 9}, 3, 9, 0, 1},
        {"end moves up", 3, 9, make_mark(3, 0), make_mark(5, 0), 0, {5, 10, 10}, 3, 5, 0, 1},
        {"start moves up", 3, 7, make_mark(7, 0), make_mark(1, 0), 0, {1, 4, 4}, 1, 7, 0, 1},
        {"new line-wise region", 0, 0, make_mark(3, 5), make_mark(4, 1), 1, {3, 4, 4}, 3, 4, 0, 2047},
        {"line-wise end moves", 3, 4, make_mark(3, 5), make_mark(6, 1), 1, {5, 6, 6}, 3, 6, 0, 2047},
        {"region dropped", 3, 7, 0, make_mark(7, 0), 0, {3, 8, 8}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_pending();
        marked_start_line = c.drawn_start;
        marked_end_line = c.drawn_end;
        marked_start_byte = marked_end_byte = 0;
        visible_mark = c.visible;
        selection_by_lines = c.by_lines;
        update_marked_region(c.mark);
        EXPECT_EQ(pending(), c.expected);
        EXPECT_EQ(marked_start_line, c.start);
        EXPECT_EQ(marked_end_line, c.end);
        // A dropped region records zero for both lines, and its bytes then have no meaning to
        // check.
        if (c.visible) {
            EXPECT_EQ(marked_start_byte, c.start_byte);
            EXPECT_EQ(marked_end_byte, c.end_byte);
        }
        EXPECT_EQ(marked_changed, 1);
    }
}

// Unlike the dropped region above, nothing was drawn either, so clearing the mark leaves no old
// highlight to remove and the pending region must stay idle.
TEST(Redraw, NoRegionNothingScheduled) {
    clear_pending();
    visible_mark = 0;
    marked_start_line = marked_end_line = 0;
    update_marked_region(make_mark(4, 0));
    // The parentheses keep the macro from splitting the braced values at their commas.
    EXPECT_EQ(pending(), (Region{INF, 0, 0}));
    EXPECT_EQ(marked_changed, 0);
}

// Every value is first set to something a reset has to change, so none of the checks can pass by
// luck.
TEST(Redraw, FullResetForgetsTheScreen) {
    opt_pcbios = 0;
    line_count = 0;
    top_line = 5;
    left_col = 9;
    smart_line = 3;
    marked_start_line = marked_end_line = 4;
    redraw_range(2, 3, 3);
    // redraw_range has just set this flag. Clearing it makes the 1 expected below the work of
    // redraw(0, 0), which empties the pending region but still asks for a redraw.
    must_redraw = 0;
    redraw(0, 0);
    EXPECT_EQ(top_line, 1);
    EXPECT_EQ(left_col, 0);
    EXPECT_EQ(must_redraw, 1);
    EXPECT_EQ(pending(), (Region{INF, 0, 0}));
    EXPECT_EQ(smart_line, 0);
    EXPECT_EQ(marked_start_line, 0);
    EXPECT_EQ(shown_low, 0);
    EXPECT_EQ(shown_high, INF);
}

// redraw updates the marked region itself from the cursor it is given; the caller does not have to
// call update_marked_region first.
TEST(Redraw, CursorRedrawFollowsTheMarkedRegion) {
    edit_mode = VISUAL_MODE;
    clear_pending();
    cursor = make_mark(6, 0);
    visible_mark = make_mark(2, 0);
    redraw(cursor, 0);
    EXPECT_EQ(marked_start_line, 2);
    EXPECT_EQ(marked_end_line, 6);
}

// ---- What the screen shows ----------------------------------------------------------------

constexpr int ROWS = 10, COLS = 40;   // nine text rows and the message row

// "line 1" ... "line n", one per line.
std::string numbered_lines(int n) {
    std::string text;
    for (int i = 1; i <= n; i++) text += "line " + std::to_string(i) + "\n";
    return text;
}

// Runs redraws against an emulated terminal. Each step's bytes are captured and fed to the grid,
// so a test can check both what was sent and what is then visible. Output produced outside sent()
// would leave the grid behind the real state.
class RedrawScreen : public testing::Test {
protected:
    void SetUp() override { use_terminal(test::GRID_TERMCAP); }
    // Tests that loop over several terminals close the store themselves, so this may be a second
    // close in a row.
    void TearDown() override { close_store(); }

    // Selects the termcap or the console driver and puts the shared options back to known values,
    // since they are globals that outlive one test. With console set, the termcap argument is
    // ignored. A test that wants another option value sets it after this call and before start().
    void use_terminal(const char* termcap, bool console = false) {
        if (!console) setenv("TERMCAP", termcap, 1);
        opt_pcbios = console ? 1 : 0;
        term_setup(console ? "pcbios" : "t");
        // Assigned after term_setup so that the fixed test size stands whatever the setup chose.
        screen_rows = ROWS;
        screen_cols = COLS;
        edit_mode = VISUAL_MODE;
        opt_number = opt_list = 0;
        opt_window.value = 0;
        opt_nearscroll.value = 15;
        opt_sidescroll.value = 8;
        opt_tabstop.value = 8;
        visible_mark = 0;
        // The third argument says whether the grid waits at the right margin instead of wrapping
        // at once. Tests that need the other behaviour replace the grid after this call.
        grid = test::Grid(ROWS, COLS, console);
    }

    // A text, the cursor on its line `line`, and a first redraw of the whole screen.
    void start(const std::string& text, std::int32_t line) {
        open_store(text);
        // Set again after open_store, so that the redraws run in visual mode whatever opening the
        // text did to it.
        edit_mode = VISUAL_MODE;
        top_line = 1;
        cursor = make_mark(line, 0);
        // The first call forgets the old screen and the second draws the new one. Both go through
        // one capture, so the grid sees their bytes in order.
        sent([] { redraw(0, 0); redraw(cursor, 0); });
    }

    // The bytes step sends; they are also applied to the grid.
    std::string sent(const std::function<void()>& step) {
        // Both output paths are flushed because the test may be running on either driver; bytes
        // left in a buffer would be missing from the capture and from the grid.
        std::string bytes = test::output_of([] { flush_output(); con_flush(); }, step);
        grid.feed(bytes);
        return bytes;
    }
    // Move the cursor to line and redraw.
    std::string go(std::int32_t line) {
        // The line is not clamped, so it must exist in the text.
        cursor = make_mark(line, 0);
        return sent([] { redraw(cursor, 0); });
    }

    // The text rows as they should read from top_line on, "~" past the text.
    void expect_window() {
        // Lines are compared as plain text cut at the right edge. This fits tests without tabs,
        // line numbers, sideways scrolling or a window band. The message row is left out.
        for (int r = 0; r < ROWS - 1; r++) {
            std::int32_t line = top_line + r;
            std::string want = line <= line_count ? std::string(fetch_line(line)).substr(0, COLS) : "~";
            EXPECT_EQ(grid.row(r), want) << "row " << r;
        }
        EXPECT_EQ(grid.cursor_row(), mark_line(cursor) - top_line);
    }

    static int count(const std::string& bytes, const std::string& what) {
        int n = 0;
        for (std::size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) n++;
        return n;
    }

    test::Grid grid{ROWS, COLS};
};

// After a row filled to its last column the cursor is placed again, on terminals that wrap
// at once and on those that wait at the margin alike.
TEST_F(RedrawScreen, FullRowsDoNotDependOnHowTheTerminalWraps) {
    // 45 characters on 40 columns fill a row to its last cell, where the two kinds of terminal
    // differ.
    const std::string wide(45, 'w');
    for (bool waits : {false, true}) {
        SCOPED_TRACE(waits ? "waits at the margin" : "wraps at once");
        // The description says am in both passes; just the grid's behaviour changes.
        use_terminal("t|test:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:am:");
        grid = test::Grid(ROWS, COLS, waits);
        start(wide + "\nshort\n" + wide + "\n" + wide + "\nlast\n", 2);
        EXPECT_EQ(grid.row(0), wide.substr(0, COLS));
        expect_window();
        close_store();
        // Scrolling a full row into the last text row.
        use_terminal("t|test:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:am:");
        grid = test::Grid(ROWS, COLS, waits);
        std::string text = numbered_lines(9) + wide + "\n" + wide + "\nline 12\n";
        start(text, 9);
        go(11);
        expect_window();
        go(12);
        expect_window();
        close_store();
    }
}

TEST_F(RedrawScreen, RowsPastTheTextShowTildes) {
    start(numbered_lines(3), 1);
    expect_window();
    EXPECT_EQ(grid.row(3), "~");
    EXPECT_EQ(grid.row(8), "~");
    // The last row belongs to messages and gets no tilde.
    EXPECT_EQ(grid.row(9), "");
    EXPECT_EQ(grid.cursor_col(), 0);
}

TEST_F(RedrawScreen, AFullRedrawDrawsEveryRowOnce) {
    start(numbered_lines(30), 4);
    std::string bytes = sent([] { redraw(0, 0); redraw(cursor, 0); });
    for (int line = 1; line <= 9; line++) EXPECT_EQ(count(bytes, "line " + std::to_string(line)), 1) << line;
    expect_window();
}

TEST_F(RedrawScreen, OneLinePastTheBottomScrolls) {
    start(numbered_lines(30), 9);
    std::string bytes = go(10);
    // To the blank message row, the new line, the scrolling newline, back up a row.
    EXPECT_EQ(bytes, "\nline 10\n\r\x1b[A");
    EXPECT_EQ(top_line, 2);
    expect_window();
    bytes = go(12);
    EXPECT_EQ(count(bytes, "line"), 2) << "two rows come in";
    expect_window();
}

TEST_F(RedrawScreen, LinesAboveTheTopScrollBack) {
    start(numbered_lines(30), 20);
    EXPECT_EQ(top_line, 12);
    std::string bytes = go(11);
    EXPECT_EQ(top_line, 11);
    EXPECT_EQ(count(bytes, "\x1bM"), 1);
    EXPECT_EQ(count(bytes, "line"), 1);
    expect_window();
}

TEST_F(RedrawScreen, AFarJumpCentresTheCursorLine) {
    start(numbered_lines(200), 1);
    go(100);
    EXPECT_EQ(top_line, 100 - (ROWS - 1) / 2);
    expect_window();
    go(3);  // near the start the window cannot reach above line 1
    EXPECT_EQ(top_line, 1);
    expect_window();
}

TEST_F(RedrawScreen, DeletedLinesGoWithDl) {
    start(numbered_lines(30), 3);
    delete_text(make_mark(4, 0), make_mark(6, 0));
    std::string bytes = sent([] { redraw(cursor, 0); });
    // The message row is blank already; the rows that come up are blank: no clearing; no
    // newline after the last text row.
    EXPECT_EQ(bytes, "\n\x1b[M\x1b[M\n\n\n\nline 10\n\rline 11\x1b[3;1H");
    expect_window();
}

// Without dl the rows from the deletion down are drawn again: the cursor's row, brought up to
// date first, is passed over, and no newline follows the last text row.
TEST_F(RedrawScreen, DeletedLinesWithoutDlAreDrawnOnce) {
    use_terminal("t|test:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:am:");
    start(numbered_lines(30), 3);
    delete_text(make_mark(3, 0), make_mark(4, 0));
    std::string bytes = sent([] { redraw(cursor, 0); });
    EXPECT_EQ(bytes, "line 4\n\rline 5\n\rline 6\n\rline 7\n\rline 8\n\rline 9\n\rline 10\x1b[3;1H");
    expect_window();
}

TEST_F(RedrawScreen, DeletedLinesWithTheNumberRedrawFromTheChangeDown) {
    opt_number = 1;
    start(numbered_lines(30), 3);
    delete_text(make_mark(4, 0), make_mark(6, 0));
    std::string bytes = sent([] { redraw(cursor, 0); });
    EXPECT_EQ(count(bytes, "\x1b[M"), 0);
    for (int line = 6; line <= 11; line++) EXPECT_EQ(count(bytes, "line " + std::to_string(line)), 1) << line;
    EXPECT_EQ(grid.row(3), "     4  line 6");
}

TEST_F(RedrawScreen, InsertedLines) {
    struct Case {
        const char* name;
        const char* termcap;
        int al;             // al sequences expected
        int rows_drawn;     // rows drawn again
    };
    const Case cases[] = {
        {"with al: one row opened and drawn", test::GRID_TERMCAP, 1, 1},
        {"without al: every row from the insertion down", "t|test:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:am:", 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        use_terminal(c.termcap);
        start(numbered_lines(30), 4);
        add_text(make_mark(4, 0), "new\n");
        // Placed on the inserted line explicitly, so the result does not depend on what add_text
        // does with the cursor.
        cursor = make_mark(4, 0);
        std::string bytes = sent([] { redraw(cursor, 0); });
        EXPECT_EQ(count(bytes, "\x1b[L"), c.al);
        EXPECT_EQ(count(bytes, "new") + count(bytes, "line "), c.rows_drawn);
        expect_window();
        close_store();
    }
}

TEST_F(RedrawScreen, WindowOptionDrawsABandAndAtSigns) {
    opt_window.value = 4;
    start(numbered_lines(20), 5);
    const char* rows[] = {"@", "@", "line 3", "line 4", "line 5", "line 6", "@", "@", "@"};
    for (int r = 0; r < 9; r++) EXPECT_EQ(grid.row(r), rows[r]) << r;
    go(8);  // onto an "@" row: the rows up to it are drawn
    const char* after[] = {"@", "@", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8", "@"};
    for (int r = 0; r < 9; r++) EXPECT_EQ(grid.row(r), after[r]) << r;
}

TEST_F(RedrawScreen, MovingPastTheRightEdgeRedrawsEverything) {
    std::string text;
    // Each line has 41 characters, so byte 40 is its last one and lies one column past the right
    // edge. The window shifts by the sidescroll value of 8, and the cursor lands on 40 - 8 = 32.
    for (int i = 1; i <= 5; i++) text += std::string(30, 'a' + i) + std::to_string(i) + "0123456789\n";
    start(text, 2);
    cursor = make_mark(2, 40);
    sent([] { redraw(cursor, 0); });
    EXPECT_EQ(left_col, 8);
    for (int r = 0; r < 5; r++) EXPECT_EQ(grid.row(r), std::string(fetch_line(r + 1)).substr(8)) << r;
    EXPECT_EQ(grid.cursor_col(), 32);
}

TEST_F(RedrawScreen, TheCursorRestsOnTheEndOfATab) {
    start("\tx\n", 1);
    EXPECT_EQ(grid.cursor_col(), 7);
    // With a second argument of 1 the cursor goes to the first column of the tab instead of its
    // last.
    sent([] { redraw(cursor, 1); });
    EXPECT_EQ(grid.cursor_col(), 0);
}

TEST_F(RedrawScreen, MarkedRegionIsDrawnHighlighted) {
    start(numbered_lines(6), 2);
    visible_mark = make_mark(2, 2);
    cursor = make_mark(3, 1);
    sent([] { redraw(cursor, 0); });
    EXPECT_EQ(grid.attributes(1).substr(0, 7), "  vvvv ");
    EXPECT_EQ(grid.attributes(2).substr(0, 7), "vv     ");
    // Dropping the mark is enough to get the highlighted rows drawn plain again; no text change is
    // needed.
    visible_mark = 0;
    sent([] { redraw(cursor, 0); });
    EXPECT_EQ(grid.attributes(1).substr(0, 7), "       ");
    EXPECT_EQ(grid.attributes(2).substr(0, 7), "       ");
}

TEST_F(RedrawScreen, ConsoleDriverScrollsAndRedraws) {
    use_terminal("", true);
    start(numbered_lines(30), 9);
    expect_window();
    std::string bytes = go(10);
    EXPECT_EQ(count(bytes, "line"), 1);
    EXPECT_EQ(top_line, 2);
    expect_window();
    EXPECT_EQ(bytes.find("\x1b[m"), std::string::npos) << "no termcap attribute strings";
    bytes = go(1);  // back up past the top: the console scrolls down
    EXPECT_EQ(count(bytes, "line"), 1);
    expect_window();
}

TEST_F(RedrawScreen, ANewWindowSizeRedrawsEverything) {
    start(numbered_lines(30), 3);
    screen_resized(12, 50);
    // The new grid starts blank, so a row that the redraw took for still valid would read as empty
    // here.
    grid = test::Grid(12, 50);
    go(3);
    EXPECT_EQ(screen_rows, 12);
    EXPECT_EQ(opt_columns.value, 50);
    for (int r = 0; r < 11; r++) EXPECT_EQ(grid.row(r), "line " + std::to_string(r + 1)) << r;

    // A size that is too small is refused whole: rows and columns both keep their former values. A
    // size of zero by zero also leaves the rows as they were.
    screen_resized(1, 80);
    EXPECT_EQ(screen_rows, 12);
    EXPECT_EQ(screen_cols, 50);
    EXPECT_STREQ(message_text, "Screen too small");
    EXPECT_EQ(message_pending, 1);
    screen_resized(0, 0);
    EXPECT_EQ(screen_rows, 12);
}

// Random moves and changes; after every redraw the rows read as the text from top_line (with
// "@" outside the band), and what the terminal layer takes for blank is blank.
TEST_F(RedrawScreen, RowsFollowTheTextThroughMovesAndChanges) {
    struct Setting {
        const char* name;
        const char* termcap;
        bool console;
        bool waits_at_margin;   // the terminal waits at the margin although the description says am
        unsigned char number, window;
    };
    const char* bare = "t|test:up=\\E[A:cm=\\E[%i%d;%dH:ce=\\E[K:am:";
    // These strings must outlive the settings table, which holds pointers into them.
    const std::string moves_text = std::string(test::GRID_TERMCAP) + "ch=\\E[%i%dG:cv=\\E[%i%dd:";
    const char* moves = moves_text.c_str();
    const std::string tabs_text = std::string(test::GRID_TERMCAP) + "pt:";
    const char* tabs = tabs_text.c_str();
    const Setting settings[] = {
        {"every capability", test::GRID_TERMCAP, false, false, 0, 0},
        {"every capability, waiting at the margin", test::GRID_TERMCAP, false, true, 0, 0},
        {"column-only and row-only moves", moves, false, false, 0, 0},
        {"column-only and row-only moves, waiting at the margin", moves, false, true, 0, 0},
        {"hardware tabs", tabs, false, false, 0, 0},
        {"no line insertion or deletion", bare, false, false, 0, 0},
        {"no line insertion, waiting at the margin", bare, false, true, 0, 0},
        {"console driver", "", true, true, 0, 0},
        {"line numbers", test::GRID_TERMCAP, false, false, 1, 0},
        {"a window of four lines", test::GRID_TERMCAP, false, false, 0, 4},
        {"a window of four lines, no line insertion", bare, false, false, 0, 4},
    };
    for (const Setting& t : settings) {
        SCOPED_TRACE(t.name);
        use_terminal(t.termcap, t.console);
        // use_terminal made a grid that waits just for the console driver, so it is replaced by
        // one with this setting's behaviour.
        grid = test::Grid(ROWS, COLS, t.waits_at_margin);
        opt_number = t.number;
        opt_window.value = t.window;
        // The fixed seed starts over for each setting, so all of them go through the same text and
        // the same edits and a failing step can be repeated. The result uses the high bits because
        // the low bits of such a generator repeat quickly.
        unsigned seed = 12345;
        auto next = [&seed](unsigned n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        auto random_line = [&] {
            std::string line;
            // Up to 49 characters, about one in twelve a tab, so there are empty lines as well as
            // lines wider than the screen.
            for (unsigned n = next(50); n > 0; n--) line += next(12) == 0 ? '\t' : char('a' + next(26));
            return line;
        };
        std::string text;
        for (int i = 0; i < 60; i++) text += random_line() + "\n";
        start(text, 1);
        for (int step = 0; step < 300; step++) {
            SCOPED_TRACE(step);
            std::int32_t line = mark_line(cursor);
            switch (next(8)) {
                case 0: line += 1; break;
                case 1: line -= 1; break;
                case 2: line += int(next(20)) - 10; break;
                case 3: line = 1 + std::int32_t(next(std::uint32_t(line_count))); break;
                case 4:
                    if (line_count > 5) delete_text(make_mark(line, 0), make_mark(std::min(line + 1 + std::int32_t(next(3)), line_count), 0));
                    break;
                case 5: add_text(make_mark(line, 0), (random_line() + "\n").c_str()); break;
                case 6: add_text(make_mark(line, 0), "x"); break;
                default:
                    // An empty line is skipped, since it has no character before its line end to
                    // delete.
                    if (fetch_line(line)[0]) delete_text(make_mark(line, 0), make_mark(line, 1));
                    break;
            }
            // Done after the edit, as a deletion may have shortened the text and the moves above
            // do not check their range.
            line = std::clamp<std::int32_t>(line, 1, line_count);
            cursor = make_mark(line, 0);
            std::string bytes = sent([] { redraw(cursor, 0); });
            SCOPED_TRACE(::testing::PrintToString(bytes));
            // The terminal layer may believe a row is filled further than it is, but not less: it
            // could then leave old text standing because it thinks there is nothing to clear. The
            // message row is checked too.
            for (int r = 0; r < ROWS; r++)
                ASSERT_GE(row_blank_from(r), int(grid.row(r).size())) << "row " << r;
            for (int r = 0; r < ROWS - 1; r++) {
                std::int32_t l = top_line + r;
                std::string want = "~";
                if (l <= line_count && (l < shown_low || l > shown_high)) {
                    want = "@";
                } else if (l <= line_count) {
                    char number[16];
                    std::snprintf(number, sizeof number, "%6ld  ", long(l));
                    want = opt_number ? number : "";
                    for (const char* p = fetch_line(l); *p; p++) {
                        // The number prefix is 8 columns wide and does not count towards the tab
                        // stops. With three characters after it, a tab adds 8 - 3 = 5 blanks.
                        if (*p == '\t') want.append(8 - (want.size() - (opt_number ? 8 : 0)) % 8, ' ');
                        else want += *p;
                    }
                    // Cut before trimming, since the cut can itself leave blanks at the end. For a
                    // row of blanks the search finds nothing, the position wraps to 0 and the
                    // whole string is erased.
                    want = want.substr(0, COLS);
                    want.erase(want.find_last_not_of(' ') + 1);
                }
                ASSERT_EQ(grid.row(r), want) << "row " << r << ", top line " << top_line;
            }
            ASSERT_EQ(grid.cursor_row(), line - top_line);
            // The cursor is at byte 0 of its line, so the window stays unshifted. It rests on
            // column 0, or on column 7 if the line starts with a tab, plus 8 for the number.
            ASSERT_EQ(grid.cursor_col(), (fetch_line(line)[0] == '\t' ? 7 : 0) + (opt_number ? 8 : 0));
        }
        close_store();
    }
}

}  // namespace
}  // namespace morak
