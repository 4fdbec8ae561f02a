// Row drawing: one text line as one screen row, where the cursor's character lies on the
// screen (scrolling sideways when needed), and the update of the cursor's row that sends
// only the characters that changed.
#pragma once

#include <cstdint>

#include "store/lines.h"

namespace morak {

constexpr int ROW_IMAGE_SIZE = 256;      // bytes of row_image: the widest text area provided for
constexpr int NUMBER_WIDTH   = 8;        // columns of the line number ("%6ld  ") with number on

extern char row_image[ROW_IMAGE_SIZE];   // what the row of smart_line shows, padded with spaces
extern int  cursor_row;                  // cursor's screen row as place_cursor last computed it
extern int  cursor_col;                  // its screen column, the line number's columns included

// Columns from display column `column` to the next tab stop.
int  tab_width(int column);
// Columns of a row's text area: screen_cols, less the line number's when number is on.
int  text_width();

// Draw line on the current row from column 0, clearing the row first when clear_first; ends
// with a newline unless the terminal has wrapped already, or newline is 0 (the last text row,
// after which the cursor is placed anew). Returns 1 when the row was filled and no newline
// sent: terminals differ in where the cursor then is (the next row, or the last column
// waiting to wrap), so the caller places it before drawing on.
int  draw_line(const char* text, std::int32_t line, int clear_first, int newline = 1);
// 1 when drawing text may fill its row to the last column.
int  may_fill_row(const char* text);
// Bring the row of line up to date, sending only what differs from row_image when line is
// smart_line. changed 0: the text is as last drawn; only its image is remembered.
void update_line(const char* text, std::int32_t line, int changed);
// Display column of the character at mark in text (its line's text), from the line's start,
// not counting left_col or the number. In command mode a TAB gives its last column.
int  mark_to_column(Mark mark, const char* text, int inputting);
// Set cursor_row and cursor_col for mark, scrolling sideways first when it is out of view;
// returns cursor_col.
int  place_cursor(Mark mark, const char* text, int inputting);
// Screen columns that drawing line's text on its row covers, the line number included.
int  shown_width(const char* text);
// 1 when charattr is on and text holds a font code (backslash, 'f', another byte).
int  has_font_codes(std::int32_t line, const char* text);
// While update_line runs: move the terminal's cursor over count unchanged bytes that end
// just before position in the new row image, by sending them again or by a cursor motion.
void skip_unchanged(int count, const char* position);

}  // namespace morak
