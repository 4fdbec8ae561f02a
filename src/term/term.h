// The screen layer: terminal set-up from TERM and its description, the screen size, the
// buffered output path, the screen primitives and attributes (which call through the screen
// driver, escape sequences or the PC console, chosen with the pcbios option), and screen mode
// around external programs; with them the editor's mode and the message and redraw requests
// of every layer above.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace morak {

// ---- The editor's mode ------------------------------------------------------------------
// Which loop runs next.
enum : std::int16_t {
    EX_MODE        = 1,  // the ex command loop
    VISUAL_MODE    = 2,  // the visual command loop
    VISUAL_EX_MODE = 3,  // an ex command has written over the visual screen
    QUIT_MODE      = 4,  // leave the outer loop and exit
};

extern std::int16_t edit_mode;  // EX_MODE ... QUIT_MODE; the terminal's set-up may fall back to EX_MODE

// ---- Capability strings (never null: "" when absent), read by term_setup ------------------
extern const char* cap_up;   // cursor up
extern const char* cap_vb;   // visual bell
extern const char* cap_cm;   // cursor motion
extern const char* cap_so;   // standout on
extern const char* cap_se;   // standout off
extern const char* cap_ti;   // enter screen mode
extern const char* cap_te;   // leave screen mode
extern const char* cap_us;   // underline on
extern const char* cap_ue;   // underline off
extern const char* cap_md;   // bold on
extern const char* cap_me;   // bold off
extern const char* cap_as;   // italics on
extern const char* cap_ae;   // italics off
extern const char* cap_mv;   // marked region on
extern const char* cap_al;   // insert a line
extern const char* cap_dl;   // delete a line
extern const char* cap_ce;   // clear to end of line
extern const char* cap_sr;   // reverse scroll
extern const char* cap_cl;   // clear the screen
extern const char* cap_im;   // enter insert mode
extern const char* cap_ei;   // leave insert mode
extern const char* cap_ic;   // insert a character
extern const char* cap_dc;   // delete a character
extern const char* cap_ks;   // keypad transmit on
extern const char* cap_ke;   // keypad transmit off
extern const char* cap_cQ;   // cursor shape on leaving screen mode
extern const char* cap_cX;   // cursor shape for ex-line input
extern const char* cap_cV;   // cursor shape in visual command mode
extern const char* cap_cI;   // cursor shape in input mode
extern const char* cap_cR;   // cursor shape in replace mode

// ---- Key strings (null when absent); the forty function keys go to function_keys ---------
extern const char* cap_ku;   // up arrow
extern const char* cap_kd;   // down arrow
extern const char* cap_kr;   // right arrow
extern const char* cap_kl;   // left arrow (dropped when it is a single BS)
extern const char* cap_kP;   // Page Up
extern const char* cap_kN;   // Page Down
extern const char* cap_kh;   // Home
extern const char* cap_kH;   // End
extern const char* cap_kI;   // Insert
extern const char* cap_kD;   // Delete
constexpr int FUNCTION_KEYS = 40;
extern const char* function_keys[FUNCTION_KEYS];  // k0-k9, s0-s9, c0-c9, a0-a9 (null when absent)

// ---- Terminal state ------------------------------------------------------------------------
extern int           screen_rows;      // rows in use, message row included
extern int           screen_cols;      // columns in use
extern unsigned char visual_capable;   // 0 when up, cm or ce is missing
extern unsigned char wraps_at_margin;  // am and not xn
extern unsigned char hardware_tabs;    // pt
extern int           cursor_shape;     // key context of the cursor shape now set; 0 none
extern unsigned char opt_pcbios;       // the pcbios option: the PC console draws the screen, not escape sequences
extern unsigned char console_is_raw;   // the console is in raw mode
extern unsigned char ex_output_started;  // a LF of output has moved the screen up
// Standard input is not a terminal: the editor runs a script quietly, with no terminal
// description, no control sequences, no bell and no waits; printed lines go to standard
// output as plain lines and messages to standard error.
extern unsigned char batch_mode;
extern unsigned char terminal_utf8;    // the terminal shows and sends UTF-8 (the locale's set)

// Attribute sequences that the highlight code sends (rewritten by the color command).
enum AttributeIndex {
    ATTR_NORMAL, ATTR_STANDOUT_ON, ATTR_STANDOUT_OFF, ATTR_BOLD_ON, ATTR_BOLD_OFF,
    ATTR_UNDERLINE_ON, ATTR_UNDERLINE_OFF, ATTR_ITALICS_ON, ATTR_ITALICS_OFF,
    ATTR_QUIT, ATTR_POPUP, ATTR_VISIBLE, ATTR_COUNT
};
constexpr int ATTRIBUTE_SIZE = 24;     // 23 bytes of sequence and a NUL
extern char attribute_strings[ATTR_COUNT][ATTRIBUTE_SIZE];
extern int  active_attribute;          // ATTR_BOLD_OFF etc. to send at the end; -1 none

// Colour roles, as the color command and the console driver number them.
enum ColorRole {
    ROLE_NORMAL, ROLE_STANDOUT, ROLE_BOLD, ROLE_QUIT, ROLE_UNDERLINED, ROLE_ITALICS,
    ROLE_POPUP, ROLE_VISIBLE
};

constexpr int OUTPUT_BUFFER_SIZE = 4096;
constexpr int OUTPUT_FLUSH_LEVEL = 2000;  // flush_if_full writes out above this
extern char output_buffer[OUTPUT_BUFFER_SIZE];
extern int  output_fill;                  // bytes waiting in output_buffer

constexpr int CAPABILITY_AREA_SIZE = 800;

// ---- Set-up and screen mode -----------------------------------------------------------------
void term_init();
void term_setup(const char* name);
// The screen driver that opt_pcbios names: term_setup chooses it, and whatever changes
// opt_pcbios afterwards calls this.
void choose_screen_driver();
void get_screen_size();
// The console's size when it is one the editor can use (2 rows and 30 columns at least).
bool usable_console_size(int* rows, int* columns);
void begin_screen_mode(int quietly);
void end_screen_mode();
// Visual mode reads the mouse (on: it runs with the mouse option on) or no longer does. While
// it does, the terminal is asked to report the mouse whenever it is in screen mode:
// end_screen_mode stops the reports and begin_screen_mode asks for them again.
void want_mouse_reports(bool on);

// ---- Output primitives ----------------------------------------------------------------------
void out_char(int c);                  // LF is followed by CR
void out_text(const char* text);       // no CR added
void out_cell(const char* bytes, int count, int width);  // one character's bytes, width columns
void flush_output();                   // what waits goes to the terminal (or the console)
void flush_if_full();
void move_to(int column, int row);
void move_to_bottom();
void clear_eol();
void standout_on();
void standout_off();
void set_attribute(int role);
void end_attribute();
void insert_char(int c);
void insert_char_pair(int c1, int c2);
int  restore_quit_color();             // 1 when the quit colour was sent
void batch_message(const char* text);  // batch mode: a message line on standard error

// ---- The bell and the cursor shape ----------------------------------------------------------
bool has_visual_bell();                // vb (never on the console)
void visual_bell();                    // flashes the screen, when it can
// The cursor shapes of the modes: the console has a normal and a tall cursor, a terminal
// whose description has cQ the strings cV, cX, cI and cR.
enum CursorShape { SHAPE_COMMAND, SHAPE_EX_LINE, SHAPE_INPUT, SHAPE_REPLACE };
bool has_cursor_shapes();
void set_cursor_shape(CursorShape shape);
void reset_cursor_shape();             // the shape the terminal had before the editor (cQ)

// ---- Row and character operations of the redraw: capability strings or the PC console ------
bool can_insert_lines();               // al, or the console
bool can_delete_lines();               // dl, or the console
bool can_scroll_back();                // sr or al, or the console
bool can_insert_chars();               // ic or im (never on the console)
bool can_delete_chars();               // dc (never on the console)
bool terminal_wraps();                 // writing the last column moves to the next row
bool terminal_tabs();                  // a TAB byte moves to the next multiple of 8
void insert_line();                    // the rows from the cursor's down move one down
void delete_line();                    // the rows below the cursor's move up over it
void scroll_back();                    // at row 0: the whole screen moves one row down
void cursor_up();                      // one row up, same column
void delete_char();                    // the characters right of the cursor move left one
void visible_on();                     // the marked region's attribute (standout_off ends it)
void popup_on();                       // the pop-up menu's attribute (popup_off ends it)
void popup_off();                      // back to the normal attribute after popup_on
void normal_attribute();               // the normal colour (the console needs none)
// The terminal may show anything and have its cursor anywhere: after a new window size,
// or when something other than these primitives has written to it.
void forget_terminal_state();
// True when the row is known to show nothing.
bool row_is_blank(int row);
// The column from which the row is known to be blank; screen_cols when not known.
int  row_blank_from(int row);
// Bytes that clear_screen sends, with the motion after it; 0 when it cannot be done.
int  clear_screen_cost();
void clear_screen();                   // every row blank, the cursor somewhere

// ---- Messages and redraw requests from every layer -----------------------------------------
// The message line and the redraw sit above the terminal, yet every layer from the terminal
// up reports through them: each layer calls these functions, which go through hooks that the
// start-up code points at the screen layer (connect_layers). Until it does, a message goes to
// standard error and the rest does nothing.
constexpr int MESSAGE_SIZE = 80;  // a formatted message: 79 bytes of text and a NUL

// Shows or defers a message; `clears` is set when the format was empty (a message that only
// clears the bottom row).
using MessageSink = void (*)(const char* text, bool clears);
extern MessageSink message_sink;
extern void (*line_done_hook)();     // the step after each line of output
extern void (*redraw_all_hook)();    // forget what the screen shows: redraw it all

// printf-like. Visual mode: remembered until the next key read (an older pending message is
// shown first with "[More...]"); any other mode: written at once as one line of output.
void show_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void show_message_v(const char* format, va_list args);
// The step after every line of ex output and listings: notes scrolling, flushes, and in
// ex mode with "more" drops the pending message.
void line_output_done();
// Nothing on the screen can be trusted any more: the next redraw draws every row.
void redraw_all();

}  // namespace morak
