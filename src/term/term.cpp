// The screen layer: terminal set-up from TERM and its description, the screen size, the
// 4096-byte output buffer and the screen primitives, which call through the screen driver
// that term_setup and every change of the pcbios option choose; with them the escape-sequence
// driver: its cursor and blank-row tracker, its motion costs and its table.
#include "term/term.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "term/console.h"
#include "term/driver.h"
#include "term/termcap.h"

namespace morak {

// Described in term/term.h.
const char* cap_up = "";
const char* cap_vb = "";
const char* cap_cm = "";
const char* cap_so = "";
const char* cap_se = "";
const char* cap_ti = "";
const char* cap_te = "";
const char* cap_us = "";
const char* cap_ue = "";
const char* cap_md = "";
const char* cap_me = "";
const char* cap_as = "";
const char* cap_ae = "";
const char* cap_mv = "";
const char* cap_al = "";
const char* cap_dl = "";
const char* cap_ce = "";
const char* cap_sr = "";
const char* cap_cl = "";
const char* cap_im = "";
const char* cap_ei = "";
const char* cap_ic = "";
const char* cap_dc = "";
const char* cap_ks = "";
const char* cap_ke = "";
const char* cap_cQ = "";
const char* cap_cX = "";
const char* cap_cV = "";
const char* cap_cI = "";
const char* cap_cR = "";

const char* cap_ku = nullptr;
const char* cap_kd = nullptr;
const char* cap_kr = nullptr;
const char* cap_kl = nullptr;
const char* cap_kP = nullptr;
const char* cap_kN = nullptr;
const char* cap_kh = nullptr;
const char* cap_kH = nullptr;
const char* cap_kI = nullptr;
const char* cap_kD = nullptr;
const char* function_keys[FUNCTION_KEYS];  // filled from the description

std::int16_t  edit_mode = VISUAL_MODE;  // set from the program name and flags at start-up

int           screen_rows = 24;     // rows in use, message row included
int           screen_cols = 80;     // columns in use
unsigned char visual_capable = 1;   // 0 when up, cm or ce is missing
unsigned char wraps_at_margin = 0;  // am and not xn
unsigned char hardware_tabs = 0;    // pt
int           cursor_shape = 0;     // key context of the shape now set; 0 none
unsigned char opt_pcbios = 0;       // the option table's "pcbios"; term_init sets it
unsigned char console_is_raw = 0;   // the console is in raw mode
unsigned char ex_output_started;    // a LF of output has moved the screen up
unsigned char batch_mode = 0;       // standard input is not a terminal
unsigned char terminal_utf8 = 0;    // the terminal shows and sends UTF-8; set by init_options

char attribute_strings[ATTR_COUNT][ATTRIBUTE_SIZE];   // sent by the highlight code
int  active_attribute = -1;                           // end buffer to send; -1 none

char output_buffer[OUTPUT_BUFFER_SIZE];   // screen output not yet written
int  output_fill = 0;                     // bytes in output_buffer

namespace {

char  capability_area[CAPABILITY_AREA_SIZE];   // every capability string read
char* area_next = capability_area;             // write position in capability_area

void write_stderr(const char* text) { file_write(2, text, std::strlen(text)); }

void write_direct(const char* text);

const char* read_string(const char* code) {
    return cap_string(code, &area_next, capability_area + sizeof capability_area);
}

const char* read_or_empty(const char* code) {
    const char* s = read_string(code);
    return s ? s : "";
}

const char* read_required(const char* code) {
    const char* s = read_string(code);
    if (s && s[0]) return s;
    // Ex mode first, so that the message is written at once instead of waiting for a
    // visual screen that will never be drawn.
    visual_capable = 0;
    edit_mode = EX_MODE;
    show_message("This termcap entry lacks the :%.2s=: capability", code);
    return "";
}

// Both strings of a pair, or both empty when either is missing or empty.
void read_pair(const char* code1, const char* code2, const char** s1, const char** s2) {
    *s1 = read_or_empty(code1);
    *s2 = read_or_empty(code2);
    if (!(*s1)[0] || !(*s2)[0]) *s1 = *s2 = "";
}

void set_buffer(int index, const char* text) {
    // A sequence too long for its buffer is dropped rather than cut in the middle.
    if (std::strlen(text) >= ATTRIBUTE_SIZE) text = "";
    std::snprintf(attribute_strings[index], ATTRIBUTE_SIZE, "%s", text);
}

void append(char c) {
    if (output_fill == OUTPUT_BUFFER_SIZE) flush_output();
    output_buffer[output_fill++] = c;
}

// ---- What the terminal shows, as far as the output says ---------------------------------
// The escape-sequence path follows the cursor and, for each row, the column from which the
// row is blank, so that a motion to where the cursor is, a longer motion than needed, the
// clearing of a row end that is blank already and a normal colour that is in effect already
// are left out. Whatever it cannot follow makes it forget, and then everything is sent.
constexpr int TRACKED_ROWS = 256;

struct TerminalState {
    int  column = -1;                   // the cursor; -1 when not known
    int  row = -1;
    bool rows_known = false;            // blank_from holds for every row
    int  blank_from[TRACKED_ROWS];      // columns from here on show nothing
    bool attribute_known = false;       // last_attribute is in effect
    char last_attribute[ATTRIBUTE_SIZE];
};
TerminalState shown;

// Moves that change only the column (ch) or only the row (cv), taken from the description
// when they have the ANSI forms ESC [ n G and ESC [ n d.
bool has_column_move = false;
bool has_row_move = false;
constexpr int MOTION_SIZE = 32;         // longest motion move_to builds, NUL included

bool ansi_move(const char* code, char final) {
    const char* s = read_string(code);
    std::size_t n = s ? std::strlen(s) : 0;
    return n >= 4 && s[0] == '\x1b' && s[1] == '[' && s[n - 1] == final;
}

bool tracking() { return !batch_mode && screen_rows <= TRACKED_ROWS && screen_cols > 0; }
bool position_known() { return shown.row >= 0 && shown.column >= 0 && tracking(); }
void forget_position() { shown.column = shown.row = -1; }

void forget_everything() {
    forget_position();
    shown.rows_known = false;
    shown.attribute_known = false;
}

// The blank-from column of row, every row counting as full when nothing is known.
int& blank_from(int row) {
    if (!shown.rows_known) {
        for (int& b : shown.blank_from) b = screen_cols;
        shown.rows_known = true;
    }
    return shown.blank_from[row];
}

// Rows from..to-1 move by one: down when down, else up; the row that comes in is blank.
void shift_rows(int from, int to, bool down) {
    if (to - from < 1) return;
    blank_from(0);
    int* b = shown.blank_from;
    if (down) {
        std::memmove(b + from + 1, b + from, sizeof b[0] * (to - from - 1));
        b[from] = 0;
    } else {
        std::memmove(b + from, b + from + 1, sizeof b[0] * (to - from - 1));
        b[to - 1] = 0;
    }
}

// Text of width columns (at least one) was written at the known cursor position, within
// its row: the row is not blank up to there and the cursor moved on.
void advance(int width) {
    int& blank = blank_from(shown.row);
    blank = std::max(blank, shown.column + width);
    shown.column += width;
    if (shown.column < screen_cols) return;
    // Wrapped, or waiting at the margin; in the last row the screen may have scrolled.
    if (shown.row == screen_rows - 1) forget_everything();
    else forget_position();
}

// Something was written on the cursor's row whose columns are not followed here.
void row_unknown() {
    blank_from(shown.row) = screen_cols;
    forget_position();
}

// The effect of one byte of text or control sent through out_char or out_text.
void track(unsigned char b) {
    if (!tracking()) return;
    bool known = position_known();
    switch (b) {
        case '\r':
            if (known) shown.column = 0;
            return;
        case '\n':
            if (!known) forget_everything();
            else if (shown.row + 1 < screen_rows) shown.row++;
            else shift_rows(0, screen_rows, false);
            return;
        case '\b':
            if (known && shown.column > 0) shown.column--;
            return;
        case '\a':
            return;
        case '\t':
            if (known) shown.column = std::min((shown.column / 8 + 1) * 8, screen_cols - 1);
            return;
        default:
            break;
    }
    // A sequence from outside this file, or text on a row that is not known.
    if (b < 0x20 || b == 0x7F || !known) forget_everything();
    // How many columns the bytes of other characters take is not followed here.
    else if (b > 0x7E) row_unknown();
    else advance(1);
}

// The effect of one character of `width` columns sent through out_cell: combining marks
// (width 0) stay on the character before them; a wide character the margin cuts goes to the
// next row, where the terminal puts it.
void track_cell(int width) {
    if (!tracking()) return;
    if (!position_known()) forget_everything();
    else if (shown.column + width > screen_cols) row_unknown();
    else if (width > 0) advance(width);
}

// Capability strings go out untracked: their senders know their effect.
void out_raw(int c) { append(static_cast<char>(c)); }
void send_cap(const char* text) {
    if (!batch_mode) put_cap(text, 1, out_raw);
}

void send_buffer(int index) {
    send_cap(attribute_strings[index]);
    std::memcpy(shown.last_attribute, attribute_strings[index], ATTRIBUTE_SIZE);
    shown.attribute_known = true;
}

void write_direct(const char* text) {
    forget_everything();
    if (text[0]) console_write(text, std::strlen(text));
}

// xterm's reports of button presses, releases and motion with a button held, in the form
// with decimal numbers; the console driver's terminal understands them too.
constexpr char MOUSE_REPORTS_ON[]  = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char MOUSE_REPORTS_OFF[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
bool mouse_wanted = false;          // visual mode runs with the mouse option and reads the mouse
bool mouse_reporting = false;       // the terminal has been asked to report the mouse

// Asks the terminal to report the mouse or to stop, when that changes; written at once, as
// ti and te are.
void set_mouse_reporting(bool on) {
    if (batch_mode || on == mouse_reporting) return;
    mouse_reporting = on;
    console_write(on ? MOUSE_REPORTS_ON : MOUSE_REPORTS_OFF,
                  (on ? sizeof MOUSE_REPORTS_ON : sizeof MOUSE_REPORTS_OFF) - 1);
}

// Screen mode: the driver's part (ti and keypad transmit on a terminal), then the mouse.
void enter_terminal_mode() {
    screen_driver->enter_screen();
    set_mouse_reporting(mouse_wanted);
}

}  // namespace

// ---- Set-up ----------------------------------------------------------------------------------

void term_init() {
    output_fill = 0;
    batch_mode = console_is_terminal() ? 0 : 1;
    if (batch_mode) {
        // A script needs no terminal: no description is read and no visual screen drawn.
        opt_pcbios = 0;
        choose_screen_driver();
        visual_capable = 0;
        edit_mode = EX_MODE;
        return;
    }
    console_watch_size();
    const char* name = env_get("TERM");
    if (name == nullptr) name = "pcbios";
    opt_pcbios = std::strcmp(name, "pcbios") == 0;
    term_setup(name);
    begin_screen_mode(1);
}

void term_setup(const char* name) {
    choose_screen_driver();
    forget_everything();
    area_next = capability_area;
    if (!find_term_entry(name)) {
        write_stderr("Unrecognized TERM type\n");
        process_exit(3);
    }

    cap_up = read_required("up");
    cap_vb = read_or_empty("vb");
    cap_cm = read_required("cm");
    has_column_move = ansi_move("ch", 'G');
    has_row_move = ansi_move("cv", 'd');
    read_pair("so", "se", &cap_so, &cap_se);
    cap_ti = read_or_empty("ti");
    cap_te = read_or_empty("te");
    cap_us = cap_ue = cap_md = cap_me = cap_as = cap_ae = "";
    if (cap_number("ug") <= 0) {
        read_pair("us", "ue", &cap_us, &cap_ue);
        read_pair("md", "me", &cap_md, &cap_me);
        read_pair("as", "ae", &cap_as, &cap_ae);
        if (!cap_as[0]) {
            cap_as = cap_us;
            cap_ae = cap_ue;
        }
    }
    const char* mv = read_string("mv");
    cap_mv = mv ? mv : cap_so;
    cap_al = read_or_empty("al");
    cap_dl = read_or_empty("dl");
    cap_ce = read_required("ce");
    cap_sr = read_or_empty("sr");
    cap_cl = read_or_empty("cl");
    read_pair("im", "ei", &cap_im, &cap_ei);
    cap_ic = read_or_empty("ic");
    cap_dc = read_or_empty("dc");
    wraps_at_margin = cap_flag("am") && !cap_flag("xn");
    hardware_tabs = static_cast<unsigned char>(cap_flag("pt"));

    get_screen_size();

    read_pair("ks", "ke", &cap_ks, &cap_ke);
    cap_ku = read_string("ku");
    cap_kd = read_string("kd");
    cap_kr = read_string("kr");
    cap_kl = read_string("kl");
    if (cap_kl && std::strcmp(cap_kl, "\b") == 0) cap_kl = nullptr;
    cap_kP = read_string("kP");
    cap_kN = read_string("kN");
    cap_kh = read_string("kh");
    cap_kH = read_string("kH");
    cap_kI = read_string("kI");
    cap_kD = read_string("kD");
    if (!cap_kP) cap_kP = read_string("K2");
    if (!cap_kN) cap_kN = read_string("K5");
    if (!cap_kh) cap_kh = read_string("K1");
    if (!cap_kH) cap_kH = read_string("K4");
    if (const char* s = read_string("PU")) cap_kP = s;
    if (const char* s = read_string("PD")) cap_kN = s;
    if (const char* s = read_string("HM")) cap_kh = s;
    if (const char* s = read_string("EN")) cap_kH = s;
    constexpr char families[] = "ksca";
    for (int k = 0; k < 4; ++k)
        for (int n = 0; n < 10; ++n) {
            char code[3] = {families[k], static_cast<char>('0' + n), '\0'};
            function_keys[10 * k + n] = read_string(code);
        }

    const char* cq = read_string("cQ");
    if (opt_pcbios || cq) {
        cap_cQ = cq ? cq : "";
        const char* s;
        cap_cX = (s = read_string("cX")) ? s : cap_cQ;
        cap_cV = (s = read_string("cV")) ? s : cap_cQ;
        cap_cI = (s = read_string("cI")) ? s : cap_cQ;
        cap_cR = (s = read_string("cR")) ? s : cap_cQ;
    } else {
        read_pair("ve", "vs", &cap_cQ, &cap_cV);
        cap_cX = cap_cI = cap_cR = cap_cQ;
    }

    set_buffer(ATTR_STANDOUT_ON, cap_so);
    set_buffer(ATTR_STANDOUT_OFF, cap_se);
    set_buffer(ATTR_ITALICS_ON, cap_as);
    set_buffer(ATTR_ITALICS_OFF, cap_ae);
    set_buffer(ATTR_BOLD_ON, cap_md);
    set_buffer(ATTR_BOLD_OFF, cap_me);
    set_buffer(ATTR_UNDERLINE_ON, cap_us);
    set_buffer(ATTR_UNDERLINE_OFF, cap_ue);
    set_buffer(ATTR_POPUP, cap_so);
    set_buffer(ATTR_VISIBLE, cap_mv);
    set_buffer(ATTR_NORMAL, cap_se);
    set_buffer(ATTR_QUIT, "");
}

void get_screen_size() {
    screen_rows = cap_number("li");
    if (screen_rows <= 0) screen_rows = 24;
    screen_cols = cap_number("co");
    if (screen_cols <= 0) screen_cols = 80;
    usable_console_size(&screen_rows, &screen_cols);
    if (screen_rows < 2 || screen_cols < 30) {
        write_stderr("Screen too small\n");
        end_screen_mode();
        process_exit(2);
    }
}

bool usable_console_size(int* rows, int* columns) {
    int r = con_rows();
    int c = con_columns();
    if (r < 2 || c < 30) return false;
    *rows = r;
    *columns = c;
    return true;
}

// ---- Screen mode -----------------------------------------------------------------------------

void end_screen_mode() {
    forget_everything();
    set_mouse_reporting(false);
    reset_cursor_shape();
    screen_driver->leave_screen();
    con_raw_mode(0);
    console_is_raw = 0;
}

void begin_screen_mode(int quietly) {
    forget_everything();
    if (!console_is_raw) {
        con_raw_mode(1);
        console_is_raw = 1;
    }
    if (quietly) {
        enter_terminal_mode();
        return;
    }
    if (batch_mode) {   // nobody to press RETURN: the script goes on
        ex_output_started = 0;
        return;
    }
    // Ctrl-C here is no answer: it is ignored until a key comes.
    bool catching = interrupt_catch(false);
    move_to_bottom();
    standout_on();
    out_text("[Press <RETURN> to continue]");
    standout_off();
    flush_output();
    char key[20] = {0};
    con_read_key(key, sizeof key, 0);
    out_char('\r');
    flush_output();
    bool colon = key[0] == ':';
    // An ex-mode session stays in ex mode: the wait only decides about the visual screen.
    bool visual = edit_mode != EX_MODE;
    if (colon) {
        if (visual) edit_mode = VISUAL_EX_MODE;
        out_char('\n');
        flush_output();
    } else {
        clear_eol();
        flush_output();
    }
    enter_terminal_mode();
    if (!colon && visual) {
        edit_mode = VISUAL_MODE;
        redraw_all();
    }
    ex_output_started = 0;
    interrupt_catch(catching);
}

void want_mouse_reports(bool on) {
    mouse_wanted = on;
    if (console_is_raw) set_mouse_reporting(on);
}

// ---- Output primitives and row operations, through the chosen driver ---------------------

void out_char(int c) { screen_driver->put_char(c); }
void out_text(const char* text) { screen_driver->put_text(text); }
void out_cell(const char* bytes, int count, int width) { screen_driver->put_cell(bytes, count, width); }

void flush_output() {
    screen_driver->flush();
    output_fill = 0;
}

void flush_if_full() {
    if (output_fill > OUTPUT_FLUSH_LEVEL) flush_output();
}

void move_to(int column, int row) {
    if (!batch_mode) screen_driver->move(column, row);
}

void move_to_bottom() { move_to(0, screen_rows - 1); }
void clear_eol() { screen_driver->clear_eol(); }

void standout_on() { screen_driver->attribute(ATTR_STANDOUT_ON, ROLE_STANDOUT); }
void standout_off() { screen_driver->attribute(ATTR_STANDOUT_OFF, ROLE_NORMAL); }
void visible_on() { screen_driver->attribute(ATTR_VISIBLE, ROLE_VISIBLE); }
void popup_on() { screen_driver->attribute(ATTR_POPUP, ROLE_POPUP); }
void popup_off() { screen_driver->attribute(ATTR_NORMAL, ROLE_NORMAL); }
void normal_attribute() { screen_driver->normal_attribute(); }

void end_attribute() {
    if (active_attribute >= 0) screen_driver->attribute(active_attribute, -1);
    active_attribute = -1;
}

void set_attribute(int role) {
    int on = role == ROLE_BOLD ? ATTR_BOLD_ON : role == ROLE_UNDERLINED ? ATTR_UNDERLINE_ON
           : role == ROLE_ITALICS ? ATTR_ITALICS_ON : -1;
    screen_driver->role_attribute(role, on);
}

void insert_char(int c) { screen_driver->insert_chars(&c, 1); }

void insert_char_pair(int c1, int c2) {
    const int pair[2] = {c1, c2};
    screen_driver->insert_chars(pair, 2);
}

bool has_visual_bell() { return screen_driver->has_visual_bell(); }

void visual_bell() {
    if (!has_visual_bell()) return;
    send_cap(cap_vb);
    flush_output();
}

bool has_cursor_shapes() { return screen_driver->has_cursor_shapes(); }
void set_cursor_shape(CursorShape shape) { screen_driver->set_cursor_shape(shape); }
void reset_cursor_shape() { screen_driver->reset_cursor_shape(); }

bool can_insert_lines() { return screen_driver->can_insert_lines(); }
bool can_delete_lines() { return screen_driver->can_delete_lines(); }
bool can_scroll_back() { return screen_driver->can_scroll_back(); }
bool can_insert_chars() { return screen_driver->can_insert_chars(); }
bool can_delete_chars() { return screen_driver->can_delete_chars(); }
bool terminal_wraps() { return screen_driver->wraps(); }
bool terminal_tabs() { return screen_driver->tabs(); }

void insert_line() { screen_driver->insert_line(); }
void delete_line() { screen_driver->delete_line(); }
void scroll_back() { screen_driver->scroll_back(); }
void cursor_up() { screen_driver->cursor_up(); }
void delete_char() { screen_driver->delete_char(); }

void forget_terminal_state() { forget_everything(); }
int  row_blank_from(int row) { return screen_driver->row_blank_from(row); }
bool row_is_blank(int row) { return screen_cols > 0 && row_blank_from(row) == 0; }
int  clear_screen_cost() { return screen_driver->clear_screen_cost(); }
void clear_screen() { screen_driver->clear_screen(); }

// ---- The escape-sequence driver ------------------------------------------------------------

namespace {

void esc_put_char(int c) {
    append(static_cast<char>(c));
    track(static_cast<unsigned char>(c));
    if (c == '\n' && !batch_mode) {
        append('\r');
        track('\r');
    }
}

void esc_put_text(const char* text) {
    for (const char* p = text; *p; ++p) {
        append(*p);
        // Without the CR that out_char adds, the column after a LF is the terminal's choice.
        if (*p == '\n') forget_everything();
        else track(static_cast<unsigned char>(*p));
    }
}

void esc_put_cell(const char* bytes, int count, int width) {
    for (int i = 0; i < count; ++i) append(bytes[i]);
    track_cell(width);
}

void esc_flush() {
    if (output_fill > 0) console_write(output_buffer, static_cast<std::size_t>(output_fill));
}

// Appends to the motion at *end (begun at start) the shorter of count copies of step (none
// when step is null) and the numbered move format for n (none when !numbered); false when
// neither exists or fits in MOTION_SIZE.
bool append_shorter(char* start, char** end, const char* step, int count, bool numbered, const char* format,
                    int n) {
    char number_form[MOTION_SIZE];
    std::snprintf(number_form, sizeof number_form, format, n);
    int room = MOTION_SIZE - 1 - static_cast<int>(*end - start);
    int step_length = step ? static_cast<int>(std::strlen(step)) * count : MOTION_SIZE;
    int number_length = numbered ? static_cast<int>(std::strlen(number_form)) : MOTION_SIZE;
    if (std::min(step_length, number_length) > room) return false;
    if (number_length < step_length) {
        std::memcpy(*end, number_form, static_cast<std::size_t>(number_length));
        *end += number_length;
    } else {
        for (int i = 0; i < count; i++, *end += step_length / count)
            std::memcpy(*end, step, static_cast<std::size_t>(step_length / count));
    }
    **end = '\0';
    return true;
}

// The shortest motion from the known cursor position to (column, row): LF, the description's
// up or its row-only move for the row, then CR, BS or its column-only move for the column;
// its length, or MOTION_SIZE when there is none.
int relative_motion(int column, int row, char* motion) {
    char* end = motion;
    *end = '\0';
    int down = row - shown.row;
    // LF only on the way to column 0: where a bare LF leaves the column differs.
    const char* vertical = down > 0 ? (column == 0 ? "\n" : nullptr) : cap_up[0] ? cap_up : nullptr;
    if (down != 0 && !append_shorter(motion, &end, vertical, std::abs(down), has_row_move, "\x1b[%dd", row + 1))
        return MOTION_SIZE;
    int left = shown.column - column;
    const char* horizontal = column == 0 ? "\r" : left > 0 ? "\b" : nullptr;
    int steps = column == 0 ? 1 : left;
    if (left != 0 && !append_shorter(motion, &end, horizontal, steps, has_column_move, "\x1b[%dG", column + 1))
        return MOTION_SIZE;
    return static_cast<int>(end - motion);
}

void esc_move(int column, int row) {
    const char* motion = cursor_motion(cap_cm, column, row);
    char shorter[MOTION_SIZE];
    if (position_known()) {
        if (column == shown.column && row == shown.row) return;
        if (relative_motion(column, row, shorter) < static_cast<int>(std::strlen(motion))) motion = shorter;
    }
    send_cap(motion);
    shown.column = column;
    shown.row = row;
}

void esc_clear_eol() {
    if (!position_known()) {
        send_cap(cap_ce);
        return;
    }
    int& blank = blank_from(shown.row);
    if (blank <= shown.column) return;
    send_cap(cap_ce);
    blank = shown.column;
}

// count characters in insert mode, one ic before them each.
void esc_insert_chars(const int* chars, int count) {
    if (cap_im[0]) send_cap(cap_im);
    for (int i = 0; i < count; ++i) send_cap(cap_ic);
    if (position_known()) {
        int& blank = blank_from(shown.row);
        if (blank > shown.column) blank = std::min(blank + count, screen_cols);
    } else {
        forget_everything();
    }
    for (int i = 0; i < count; ++i) esc_put_char(chars[i]);
    if (cap_ei[0]) send_cap(cap_ei);
}

// After a row operation: the rows moved as said; the cursor stays only when it was at the
// start of its row (some terminals take it there).
void rows_moved(int from, int to, bool down) {
    if (!position_known()) {
        forget_everything();
        return;
    }
    shift_rows(from, to, down);
    if (shown.column != 0) forget_position();
}

void esc_insert_line() {
    put_cap(cap_al, screen_rows, out_raw);
    rows_moved(std::max(shown.row, 0), screen_rows, true);
}

void esc_delete_line() {
    put_cap(cap_dl, screen_rows, out_raw);
    rows_moved(std::max(shown.row, 0), screen_rows, false);
}

void esc_scroll_back() {
    if (cap_sr[0]) send_cap(cap_sr);
    else put_cap(cap_al, screen_rows, out_raw);
    if (shown.row != 0) forget_everything();
    else rows_moved(0, screen_rows, true);
}

void esc_cursor_up() {
    send_cap(cap_up);
    if (position_known() && shown.row > 0) shown.row--;
    else forget_position();
}

void esc_delete_char() {
    put_cap(cap_dc, screen_cols, out_raw);
    if (!position_known()) {
        forget_everything();
        return;
    }
    int& blank = blank_from(shown.row);
    if (blank > shown.column) blank--;
}

void esc_clear_screen() {
    if (!cap_cl[0]) return;
    send_cap(cap_cl);
    // Where the cursor is afterwards differs between terminals.
    forget_position();
    if (tracking()) {
        blank_from(0);
        for (int r = 0; r < screen_rows; r++) shown.blank_from[r] = 0;
    }
}

void esc_role_attribute(int, int on) {
    end_attribute();
    if (on < 0) return;
    send_buffer(on);
    active_attribute = on + 1;   // each end buffer follows its start buffer
}

void esc_normal_attribute() {
    if (shown.attribute_known && tracking() &&
        std::strcmp(shown.last_attribute, attribute_strings[ATTR_NORMAL]) == 0)
        return;
    send_buffer(ATTR_NORMAL);
}

void esc_enter_screen() {
    write_direct(cap_ti);
    if (cap_ks[0]) send_cap(cap_ks);
}

void esc_leave_screen() {
    write_direct(cap_te);
    if (cap_ke[0]) send_cap(cap_ke);
    restore_quit_color();
    flush_output();
}

void esc_set_cursor_shape(CursorShape shape) {
    const char* const strings[] = {cap_cV, cap_cX, cap_cI, cap_cR};
    if (cap_cQ[0]) send_cap(strings[shape]);
}

void esc_reset_cursor_shape() {
    if (!cap_cQ[0]) return;
    send_cap(cap_cQ);
    cursor_shape = 0;
}

int esc_clear_screen_cost() {
    if (!cap_cl[0]) return 0;
    return static_cast<int>(std::strlen(cap_cl) + std::strlen(cursor_motion(cap_cm, 0, 0)));
}

int esc_row_blank_from(int row) {
    if (!tracking() || !shown.rows_known || row < 0 || row >= screen_rows) return screen_cols;
    return shown.blank_from[row];
}

}  // namespace

// The capabilities come from the description that term_setup read.
const ScreenDriver escape_driver = {
//   operation             escape-sequence form
    .put_char           = esc_put_char,
    .put_text           = esc_put_text,
    .put_cell           = esc_put_cell,
    .flush              = esc_flush,
    .move               = esc_move,
    .clear_eol          = esc_clear_eol,
    .insert_chars       = esc_insert_chars,
    .insert_line        = esc_insert_line,
    .delete_line        = esc_delete_line,
    .scroll_back        = esc_scroll_back,
    .cursor_up          = esc_cursor_up,
    .delete_char        = esc_delete_char,
    .clear_screen       = esc_clear_screen,
    .attribute          = [](int index, int) { send_buffer(index); },
    .role_attribute     = esc_role_attribute,
    .normal_attribute   = esc_normal_attribute,
    .set_role_color     = ansi_role_color,
    .enter_screen       = esc_enter_screen,
    .leave_screen       = esc_leave_screen,
    .set_cursor_shape   = esc_set_cursor_shape,
    .reset_cursor_shape = esc_reset_cursor_shape,
    .has_visual_bell    = [] { return cap_vb && cap_vb[0]; },
    .has_cursor_shapes  = [] { return cap_cQ[0] != '\0'; },
    .can_insert_lines   = [] { return cap_al[0] != '\0'; },
    .can_delete_lines   = [] { return cap_dl[0] != '\0'; },
    .can_scroll_back    = [] { return cap_sr[0] || cap_al[0]; },
    .can_insert_chars   = [] { return cap_ic[0] || cap_im[0]; },
    .can_delete_chars   = [] { return cap_dc[0] != '\0'; },
    .wraps              = [] { return wraps_at_margin != 0; },
    .tabs               = [] { return hardware_tabs != 0; },
    .clear_screen_cost  = esc_clear_screen_cost,
    .row_blank_from     = esc_row_blank_from,
};

const ScreenDriver* screen_driver = &escape_driver;   // opt_pcbios starts off

void choose_screen_driver() {
    const ScreenDriver* chosen = opt_pcbios ? &console_driver : &escape_driver;
    // Neither driver can follow what the other one wrote.
    if (chosen != screen_driver) forget_everything();
    screen_driver = chosen;
}

int restore_quit_color() {
    if (batch_mode) return 0;
    if (std::strcmp(cap_up, "\x1b[A") != 0 || attribute_strings[ATTR_QUIT][0] == '\0') return 0;
    out_text("\x1b[m");
    out_text(attribute_strings[ATTR_QUIT]);
    send_cap(cap_ce);
    forget_everything();
    return 1;
}

void batch_message(const char* text) {
    flush_output();   // what was printed before the message comes before it
    write_stderr((std::string(text) + "\n").c_str());
}

// ---- Messages and redraw requests -----------------------------------------------------------

MessageSink message_sink = nullptr;   // the message line, once connected
void (*line_done_hook)() = nullptr;   // its step after each line of output
void (*redraw_all_hook)() = nullptr;  // the redraw's "forget what the screen shows"

void show_message_v(const char* format, va_list args) {
    char text[MESSAGE_SIZE];
    std::vsnprintf(text, sizeof text, format, args);
    if (message_sink) message_sink(text, format[0] == 0);
    else if (text[0]) batch_message(text);
}

void show_message(const char* format, ...) {
    va_list args;
    va_start(args, format);
    show_message_v(format, args);
    va_end(args);
}

void line_output_done() {
    if (line_done_hook) line_done_hook();
}

void redraw_all() {
    if (redraw_all_hook) redraw_all_hook();
}

}  // namespace morak
