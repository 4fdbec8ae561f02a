// Screen redraw: changes reported by the text store accumulate in one change region until
// the next redraw, which places the window and brings the rows up to date by scrolling, by
// inserting or deleting screen lines, by updating the cursor's row, or by drawing rows again.
#include "screen/redraw.h"

#include <algorithm>
#include <cstring>

#include "options/options.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/row.h"
#include "term/term.h"

namespace morak {

std::int32_t  top_line = 1;                   // line shown on row 0
int           left_col;                       // horizontal scroll in display columns
unsigned char must_redraw = 1;                // some rows may be out of date
std::int32_t  change_from = LINE_INFINITY;    // first changed line; LINE_INFINITY when none
std::int32_t  change_old_end;                 // end of the changed lines as last drawn
std::int32_t  change_new_end;                 // end of the changed lines now
std::int32_t  shown_low;                      // band of lines that may be drawn
std::int32_t  shown_high = LINE_INFINITY;
std::uint32_t drawn_change_count;             // change_count at the last complete redraw
std::int32_t  marked_start_line;              // marked region as drawn; 0 none
std::int32_t  marked_end_line;
int           marked_start_byte;
int           marked_end_byte;
unsigned char marked_changed;                 // the region changed during this redraw
std::int32_t  smart_line;                     // row remembered character by character; 0 none
Mark          visible_mark;                   // other end of the marked region; 0 none
int           selection_by_lines;             // the marked region is line-wise

namespace {

constexpr std::int32_t INFINITE = LINE_INFINITY;

int          drawn_rows;       // screen size the rows were last drawn for
int          drawn_cols;
std::int32_t smart_top_line;   // top_line when the rows were last brought up to date

// The message row is cleared (when it is not known to be blank): the mode indicator must be
// drawn again.
void clear_message_row() {
    if (!row_is_blank(screen_rows - 1)) {
        move_to_bottom();
        clear_eol();
    }
    status_row_cleared();
}

void schedule_everything() { redraw_range(0, INFINITE, INFINITE); }

// Whether clearing the screen before drawing every text row costs less than clearing the
// rows that their new text leaves longer than before.
bool clearing_is_cheaper() {
    int cost = clear_screen_cost();
    if (cost == 0) return false;
    int saved = 0;
    int per_row = static_cast<int>(std::strlen(cap_ce));
    for (int row = 0; row < screen_rows - 1 && saved <= cost; row++) {
        std::int32_t line = top_line + row;
        int width = line > line_count || line < shown_low || line > shown_high ? 1 : shown_width(fetch_line(line));
        if (row_blank_from(row) > width) saved += per_row;
    }
    if (!row_is_blank(screen_rows - 1)) saved += per_row;
    return saved > cost;
}

void full_reset() {
    forget_terminal_state();
    if (top_line < 1 || top_line > line_count) top_line = 1;
    else clear_message_row();
    left_col = 0;
    must_redraw = 1;
    change_from = INFINITE;
    change_old_end = change_new_end = 0;
    drawn_change_count = 0;
    smart_line = 0;
    marked_start_line = marked_end_line = 0;
    marked_changed = 0;
    shown_low = 0;
    shown_high = INFINITE;
    drawn_rows = screen_rows;
    drawn_cols = screen_cols;
    status_row_cleared();
}

}  // namespace

void redraw_range(std::int32_t after, std::int32_t pre, std::int32_t post) {
    if (after == change_from) {
        change_old_end -= post - pre;
        if (change_new_end < post) {
            change_old_end += post - change_new_end;
            change_new_end = post;
        }
        if (change_from > change_old_end) change_from = change_old_end;
        if (change_from < 1) {
            change_from = 0;
            change_old_end = change_new_end = LINE_INFINITY;
        }
    } else if (change_new_end > 0) {
        change_old_end = change_new_end = LINE_INFINITY;
        if (after < change_from) change_from = after;
    } else {
        change_from = after;
        change_old_end = pre;
        change_new_end = post;
    }
    must_redraw = 1;
}

void update_marked_region(Mark mark) {
    marked_changed = 1;
    if (!visible_mark) {
        if (marked_start_line) {
            redraw_range(marked_start_line, marked_end_line + 1, marked_end_line + 1);
            marked_start_line = marked_end_line = 0;
        } else {
            marked_changed = 0;
        }
        return;
    }
    Mark early = mark < visible_mark ? mark : visible_mark;
    Mark late = mark < visible_mark ? visible_mark : mark;
    std::int32_t start = mark_line(early);
    std::int32_t end = mark_line(late);
    int start_byte = mark_offset(early);
    int end_byte = mark_offset(late) + 1;
    int a = 1;
    if (selection_by_lines) {
        start_byte = 0;
        end_byte = END_OF_LINE;
        a = 0;
    }
    if (!marked_start_line) {
        redraw_range(start, end, end);
    } else {
        if (start != marked_start_line) {
            std::int32_t low = start < marked_start_line ? start : marked_start_line;
            std::int32_t high = start < marked_start_line ? marked_start_line : start;
            redraw_range(low, high + a, high + a);
        }
        if (end < marked_end_line)
            redraw_range(end + 1 - a, marked_end_line + 1, marked_end_line + 1);
        else if (end > marked_end_line)
            redraw_range(marked_end_line + 1 - a, end, end);
    }
    marked_start_line = start;
    marked_end_line = end;
    marked_start_byte = start_byte;
    marked_end_byte = end_byte;
}

void screen_resized(int rows, int columns) {
    if (rows <= 0 || columns <= 0) return;  // the console does not tell
    if (rows < 2 || columns < 30) {
        // Said on the bottom row; in ex mode a line would cut into the line being typed.
        if (edit_mode == VISUAL_MODE) show_message("Screen too small");
        return;
    }
    forget_terminal_state();  // the terminal may have moved the cursor and the rows
    // The window may have cut or moved rows even when it comes back to the size drawn for
    // (after a size too small): the next redraw draws every row.
    drawn_rows = 0;
    int old_rows = screen_rows;
    set_screen_size(rows, columns);
    // What start-up made of the size follows it, unless the user has set it otherwise.
    if (opt_nearscroll.value == old_rows) opt_nearscroll.value = static_cast<unsigned char>(screen_rows);
    if (opt_window.value == 0) opt_window.max = static_cast<unsigned char>(screen_rows);
}

void redraw(Mark mark, int inputting) {
    if (!mark) {
        full_reset();
        return;
    }
    // Only visual mode has a text window; in ex mode the changes stay recorded until the
    // screen is drawn again.
    if ((edit_mode != VISUAL_MODE && edit_mode != VISUAL_EX_MODE) || !visual_capable) return;
    if (screen_rows != drawn_rows || screen_cols != drawn_cols) full_reset();
    // A window moved by someone else leaves the remembered row at another place.
    if (top_line != smart_top_line) smart_line = 0;
    if (mark == cursor) update_marked_region(mark);

    std::int32_t line = mark_line(mark);
    const char* text = fetch_line(line);
    place_cursor(mark, text, inputting);

    // The normal colour goes first, but only when something is drawn at all.
    bool started = false;
    auto start_drawing = [&] {
        if (!started) normal_attribute();
        started = true;
    };
    auto window_end = [] { return top_line + screen_rows - 2; };
    int near = opt_nearscroll.value;
    int band = opt_window.value ? opt_window.value : screen_rows - 1;
    bool narrow = band + 1 < screen_rows;  // the window option leaves "@" rows
    bool placed_far = false;  // the window was moved without drawing: the marked-region stop applies

    if (line >= top_line && line <= window_end()) {
        bool outside_band = line < shown_low || line > shown_high;
        bool changed = change_count != drawn_change_count;
        if (!must_redraw && (changed || visible_mark || outside_band)) {
            start_drawing();
            // A row outside the band shows "@", not its text: it must be drawn.
            update_line(text, line, changed || outside_band);
        }
    } else if (line < top_line && line >= top_line - near) {
        if (must_redraw) {
            top_line = line;
            schedule_everything();
            placed_far = true;
        } else {
            start_drawing();
            if (!can_scroll_back()) {
                top_line = line;
                schedule_everything();
                smart_line = 0;
            } else {
                move_to(0, 0);
                while (line < top_line) {
                    top_line--;
                    scroll_back();
                    if (draw_line(fetch_line(top_line), top_line, 0)) move_to(0, 0);
                    else cursor_up();
                }
            }
            clear_message_row();
            if (smart_line > window_end()) smart_line = 0;
        }
    } else if (line > window_end() && line <= window_end() + near) {
        if (must_redraw) {
            top_line = line - (screen_rows - 2);
            schedule_everything();
            placed_far = true;
        } else {
            start_drawing();
            clear_message_row();
            move_to_bottom();
            while (window_end() < line) {
                top_line++;
                const char* shown = fetch_line(window_end());
                if (!may_fill_row(shown)) {
                    draw_line(shown, window_end(), 0);  // its newline scrolls the screen
                    continue;
                }
                // A full last row scrolls at once on some terminals and only with the next
                // character on others: the screen is scrolled first and the row drawn above.
                out_char('\n');
                move_to(0, screen_rows - 2);
                draw_line(shown, window_end(), 0);
                if (window_end() < line) move_to_bottom();
            }
            if (smart_line < top_line) smart_line = 0;
            // "@" rows that came up with the scroll are drawn by the band's growth below.
            if (!narrow) shown_high = line;
        }
    } else {
        top_line = std::max(line - (screen_rows - 1) / 2, 1);
        schedule_everything();
        placed_far = true;
        smart_line = 0;
        change_count++;
    }
    if (placed_far && visible_mark && mark != cursor) return;

    if (line < shown_low) {
        redraw_range(line, shown_low, shown_low);
        shown_low = line;
    }
    if (line > shown_high) {
        redraw_range(shown_high, line, line);
        shown_high = line;
    }

    if (must_redraw) {
        start_drawing();
        std::int32_t end = window_end();
        if (change_from == INFINITE) {
            change_from = 0;
            change_old_end = change_new_end = INFINITE;
        }
        shown_low = std::max(shown_low, top_line);
        shown_high = std::min(shown_high, end);
        if (change_new_end == INFINITE) {
            shown_low = INFINITE;
            shown_high = 0;
        }

        if (smart_line && smart_line >= change_from) {
            if (smart_line >= change_old_end || change_new_end == change_old_end)
                smart_line += change_new_end - change_old_end;
            else
                smart_line = 0;
        }

        auto give_up = [] {
            change_old_end = change_new_end = INFINITE;
            smart_line = 0;
        };
        bool rows_moved = false;  // the terminal moved the rows of the lines after the change
        // Rows moved by the terminal would keep their "@" or text while the band, which
        // counts lines, stays: with a narrower band the rows are drawn again instead.
        if (change_old_end < change_new_end && change_old_end <= end) {
            std::int32_t from = change_old_end;
            std::int32_t count = change_new_end - change_old_end;
            // Lines inserted above the window would leave rows that nothing draws.
            if (from < top_line || from + count > end || !can_insert_lines() || opt_number || narrow) {
                give_up();
            } else {
                move_to(0, from - top_line);
                for (std::int32_t k = 0; k < count; k++) insert_line();
                rows_moved = true;
                clear_message_row();  // the inserted rows pushed a text row into it
            }
        } else if (change_old_end > change_new_end && change_new_end <= end) {
            // Lines deleted from above the window would move the text under top_line.
            if (change_new_end < top_line || change_old_end > end || !can_delete_lines() || opt_number ||
                narrow) {
                give_up();
            } else {
                clear_message_row();
                move_to(0, change_new_end - top_line);
                for (std::int32_t l = change_new_end; l < change_old_end; l++) delete_line();
                rows_moved = true;
                int row = screen_rows - 1 + (change_new_end - change_old_end);
                move_to(0, row);
                bool filled = false;  // the row above was filled: the cursor is placed again
                // No newline after the last text row: the cursor is placed from there.
                for (std::int32_t l = top_line + row; l <= end; l++, row++) {
                    if (filled) move_to(0, row);
                    clear_eol();
                    filled = false;
                    if (l > line_count) {
                        out_char('~');
                        if (l < end) out_char('\n');
                    } else {
                        filled = draw_line(fetch_line(l), l, 0, l < end);
                    }
                }
            }
        }

        if (!narrow) {
            shown_low = 1;
            shown_high = INFINITE;
        } else if (line < shown_low || line > shown_high) {
            std::int32_t first = std::max(line - band / 2, top_line);
            shown_low = std::min(shown_low, first);
            std::int32_t last = first + band - 1;
            if (last > end) {
                shown_low -= last - end;
                last = end;
            }
            shown_high = std::max(shown_high, last);
        }
        // On a cleared screen the cursor's row is drawn with the others, from the top, and
        // only remembered afterwards.
        bool cleared = change_from <= top_line && change_new_end > end && clearing_is_cheaper();
        if (cleared) {
            clear_screen();
            status_row_cleared();
            smart_line = 0;
        } else {
            // A line whose row the terminal moved (or the deletion drew) shows it already.
            fetch_current(line);
            update_line(current_text, line, rows_moved && line >= change_new_end ? 0 : 1);
        }

        std::int32_t f = std::max(change_from, top_line);
        if (f == smart_line) f++;  // the remembered row is right already: the move passes it
        if (f <= end && f < change_new_end) {
            move_to(0, f - top_line);
            bool filled = false;  // the row above was filled: the cursor is placed again
            for (; f <= end && f < change_new_end; f++) {
                if (filled) move_to(0, f - top_line);
                filled = false;
                bool newline = f < end;  // none after the last text row
                if (f == smart_line) {
                    if (newline) out_char('\n');
                } else if (f > line_count || f < shown_low || f > shown_high) {
                    out_char(f > line_count ? '~' : '@');
                    clear_eol();
                    if (newline) out_char('\n');
                } else {
                    filled = draw_line(fetch_line(f), f, 1, newline);
                }
                flush_if_full();
            }
        }
        if (cleared) {
            fetch_current(line);
            update_line(current_text, line, 0);
        }
        must_redraw = 0;
    }

    change_from = INFINITE;
    change_old_end = change_new_end = 0;
    cursor_row = line - top_line;
    move_to(cursor_col, cursor_row);
    flush_if_full();
    drawn_change_count = change_count;
    smart_top_line = top_line;
}

}  // namespace morak
