// The PC console driver: the screen operations of the PC BIOS written as ANSI sequences
// through a buffer of this layer, the role attributes, the key read, raw mode and the clock.
#pragma once

namespace morak {

extern unsigned char role_attributes[16];  // PC attribute per role: 0-7 colour, 8-15 monochrome
extern int           current_role;         // 0-7: the role whose attribute every write uses
extern unsigned char monochrome;           // 1 on a monochrome adapter (never on Linux)

inline constexpr char ANSI_DIGIT[] = "04261537";   // PC colour number -> ANSI colour digit

int  con_put_char(int c);             // teletype write: BEL, BS, LF, CR act; returns c
void con_put_cell(const char* bytes, int count, int width);  // one character of width columns
void con_goto(int column, int row);
void con_cursor_up();
void con_erase_eol();                 // blank to the last column; the cursor stays
void con_insert_row();                // rows from the cursor's down move one down
void con_delete_row();                // rows below the cursor's move one up
void con_scroll_down();               // the whole screen moves one row down
void con_tall_cursor();               // input and replace mode
void con_normal_cursor();             // command mode and outside screen mode
void con_leave();                     // quit colour, then erase to the end of the row
void con_set_role_color(int role, int color);
int  con_columns();                   // 0 when unknown
int  con_rows();                      // 0 when unknown
void con_raw_mode(int on);
// One key into buffer (room >= 2): 1 byte, or '#' and a scan code (2); 0 when the time-out
// (tenths of a second, 0 = none) passed first; negative at end of input.
int  con_read_key(char* buffer, int room, int timeout_tenths);
long con_clock();                     // time of day in hundredths of a second
void con_flush();                     // write out the console buffer

// The cursor as this layer tracks it (zero-based).
int  con_cursor_row();
int  con_cursor_column();

}  // namespace morak
