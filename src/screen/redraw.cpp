// Screen redraw bookkeeping: changes reported by the text store accumulate in one change
// region until the next redraw, which decides what to bring up to date.
#include "screen/redraw.h"

#include "main/entry.h"
#include "screen/keys.h"
#include "term/term.h"
#include "visual/loop.h"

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

void redraw(Mark mark, int inputting) {
    (void)inputting;
    if (!mark) {
        if (top_line < 1 || top_line > line_count) {
            top_line = 1;
        } else {
            move_to_bottom();
            clear_eol();
        }
        left_col = 0;
        must_redraw = 1;
        change_from = LINE_INFINITY;
        change_old_end = change_new_end = 0;
        drawn_change_count = 0;
        smart_line = 0;
        marked_start_line = marked_end_line = 0;
        marked_changed = 0;
        shown_low = 0;
        shown_high = LINE_INFINITY;
        return;
    }
    // Only visual mode has a text window; in ex mode the changes stay recorded until the
    // screen is drawn again.
    if ((edit_mode != VISUAL_MODE && edit_mode != VISUAL_EX_MODE) || !visual_capable) return;
    if (mark == cursor) update_marked_region(mark);
}

}  // namespace morak
