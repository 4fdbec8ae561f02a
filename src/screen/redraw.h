// Screen redraw: the window position, the pending change region that the text store reports,
// the drawable band, the marked region, and the redraw that brings the rows up to date.
#pragma once

#include <cstdint>

#include "store/blocks.h"
#include "store/lines.h"

namespace morak {

extern std::int32_t  top_line;            // line shown on row 0; 1 or more
extern int           left_col;            // horizontal scroll in display columns
extern unsigned char must_redraw;         // some rows may be out of date
extern std::int32_t  change_from;         // first changed line; LINE_INFINITY when none
extern std::int32_t  change_old_end;      // end of the changed lines as last drawn
extern std::int32_t  change_new_end;      // end of the changed lines in the present text
extern std::int32_t  shown_low;           // first line of the band that may be drawn
extern std::int32_t  shown_high;          // last line of that band
extern std::uint32_t drawn_change_count;  // change_count when the screen was last up to date
extern std::int32_t  marked_start_line;   // marked region as drawn; 0 when none was drawn
extern std::int32_t  marked_end_line;
extern int           marked_start_byte;   // highlighting starts at this byte of the start line
extern int           marked_end_byte;     // and stops before this byte of the end line
extern unsigned char marked_changed;      // the marked region changed during this redraw
extern std::int32_t  smart_line;          // the row whose exact contents are remembered; 0 none
extern Mark          visible_mark;        // other end of the marked region; 0 when none
extern int           selection_by_lines;  // the marked region is line-wise (V)

// Record that lines after..pre of the text as drawn are now lines after..post.
void redraw_range(std::int32_t after, std::int32_t pre, std::int32_t post);
// mark 0: forget what the screen shows. Otherwise bring the screen up to date so that mark is
// visible, inputting 1 while text is typed.
void redraw(Mark mark, int inputting);
// Schedule the rows whose highlighting changes when the marked region now ends at mark.
void update_marked_region(Mark mark);
// The terminal window has a new size: it is used from the next redraw on, which draws every
// row. A size below 2 rows or 30 columns is refused (with a message in visual mode); the old
// size stays. A size of 0 (not known) changes nothing.
void screen_resized(int rows, int columns);

}  // namespace morak
