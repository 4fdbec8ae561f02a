// The PC console driver over an ANSI terminal: each BIOS screen operation becomes escape
// sequences in a buffer of this layer; the layer tracks the cursor itself so that writing
// behaves like the BIOS teletype whatever the terminal does at its right margin. Its screen
// driver table sits last.
#include "term/console.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "term/driver.h"
#include "term/term.h"

namespace morak {

unsigned char role_attributes[16] = {
//  normal standout bold  quit  underlined italics popup visible
    0x1F,  0x1D,    0x1E, 0x07, 0x1A,      0x1C,   0x2F, 0x3F,   // colour adapter
    0x07,  0x70,    0x0F, 0x07, 0x01,      0x0F,   0x70, 0x70,   // monochrome adapter
};
int           current_role = 0;   // role of every write
unsigned char monochrome = 0;     // there is no monochrome adapter here

namespace {

char console_buffer[4096];        // sequences not yet written to standard output
int  console_fill = 0;
int  cursor_row = 0;              // where the terminal's cursor is, as written so far
int  cursor_column = 0;
int  sent_attribute = -1;         // attribute the terminal has now; -1 unknown

void flush_everything() {
    con_flush();
    flush_output();
}
// Every wait for a key, every child program and the exit write out the buffers first.
const bool hook_installed = (console_set_flush_hook(flush_everything), true);

int rows() { return screen_rows > 0 ? screen_rows : 25; }
int columns() { return screen_cols > 0 ? screen_cols : 80; }

void emit(const char* data, int count) {
    (void)hook_installed;
    for (int i = 0; i < count; ++i) {
        if (console_fill == static_cast<int>(sizeof console_buffer)) con_flush();
        console_buffer[console_fill++] = data[i];
    }
}

void emit_text(const char* text) { emit(text, static_cast<int>(std::strlen(text))); }

void emit_position() {
    char seq[32];
    std::snprintf(seq, sizeof seq, "\x1b[%d;%dH", cursor_row + 1, cursor_column + 1);
    emit_text(seq);
}

// SGR for a PC attribute byte: colours 3x/4x, bright foreground 9x, blinking 5.
void emit_attribute() {
    int attr = role_attributes[8 * (monochrome ? 1 : 0) + (current_role & 7)];
    if (attr == sent_attribute) return;
    char seq[32];
    std::snprintf(seq, sizeof seq, "\x1b[0;%c%c;4%c%sm", (attr & 0x08) ? '9' : '3',
                  ANSI_DIGIT[attr & 7], ANSI_DIGIT[(attr >> 4) & 7], (attr & 0x80) ? ";5" : "");
    emit_text(seq);
    sent_attribute = attr;
}

// The cursor moved past the last column or took a LF: next row, scrolling at the bottom.
void next_row(bool after_margin) {
    cursor_column = 0;
    if (cursor_row + 1 < rows()) {
        ++cursor_row;
        if (after_margin) emit_position();
        else emit_text("\r\n");
    } else {
        cursor_row = rows() - 1;
        if (after_margin) emit_position();
        emit_text(after_margin ? "\n" : "\r\n");
    }
}

}  // namespace

void con_flush() {
    if (console_fill > 0) console_write(console_buffer, static_cast<std::size_t>(console_fill));
    console_fill = 0;
}

int con_put_char(int c) {
    unsigned char b = static_cast<unsigned char>(c);
    switch (b) {
        case 0x07: emit("\a", 1); return c;
        case 0x08:
            if (cursor_column > 0) {
                --cursor_column;
                emit("\b", 1);
            }
            return c;
        case '\r': cursor_column = 0; emit("\r", 1); return c;
        case '\n':
            next_row(false);
            ex_output_started = 1;
            return c;
        default: break;
    }
    // Other control bytes, DEL and the C1 range would be taken as commands by the terminal,
    // and on a UTF-8 terminal a lone high byte is no character: they take one cell as '?'.
    if (b < 0x20 || b == 0x7F || (b >= 0x80 && (b < 0xA0 || terminal_utf8))) b = '?';
    emit_attribute();
    char ch = static_cast<char>(b);
    emit(&ch, 1);
    if (++cursor_column >= columns()) next_row(true);
    return c;
}

void con_put_cell(const char* bytes, int count, int width) {
    // A wide character that does not fit before the margin goes to the next row whole;
    // combining marks (width 0) join the character before them.
    if (width > 1 && cursor_column + width > columns()) next_row(true);
    emit_attribute();
    emit(bytes, count);
    cursor_column += width;
    if (width > 0 && cursor_column >= columns()) next_row(true);
}

void con_goto(int column, int row) {
    cursor_row = row < 0 ? 0 : row >= rows() ? rows() - 1 : row;
    cursor_column = column < 0 ? 0 : column >= columns() ? columns() - 1 : column;
    emit_position();
}

void con_cursor_up() {
    if (cursor_row == 0) return;
    --cursor_row;
    emit_text("\x1b[A");
}

void con_erase_eol() {
    emit_attribute();
    emit_text("\x1b[K");
}

void con_insert_row() {
    emit_attribute();
    emit_text("\x1b[L");
    emit_position();   // the terminal may have moved the cursor to column 0
}

void con_delete_row() {
    emit_attribute();
    emit_text("\x1b[M");
    emit_position();
}

void con_scroll_down() {
    emit_attribute();
    emit_text("\x1b[H\x1b[L");
    emit_position();
}

void con_tall_cursor() { emit_text("\x1b[2 q"); }    // block

void con_normal_cursor() { emit_text("\x1b[0 q"); }  // the terminal's own shape

void con_leave() {
    current_role = ROLE_QUIT;
    con_erase_eol();
}

void con_set_role_color(int role, int color) {
    if (role < 0 || role > 7) return;
    role_attributes[role] = static_cast<unsigned char>(color);
}

int con_columns() {
    int r, c;
    return console_size(&r, &c) ? c : 0;
}

int con_rows() {
    int r, c;
    return console_size(&r, &c) ? r : 0;
}

void con_raw_mode(int on) {
    con_flush();
    console_raw(on != 0);
    sent_attribute = -1;   // a program may have changed the terminal meanwhile
}

int con_read_key(char* buffer, int room, int timeout_tenths) {
    return console_read_key(buffer, room, timeout_tenths);
}

long con_clock() { return clock_hundredths(); }

int con_cursor_row() { return cursor_row; }
int con_cursor_column() { return cursor_column; }

// ---- The console as the screen driver --------------------------------------------------------

namespace {

// The escape-sequence driver's tracker needs no word of what the console writes:
// choose_screen_driver makes it forget all it knew when the drivers change.
void write_char(int c) {
    con_put_char(c);
    if (c == '\n') con_put_char('\r');
}

void write_text(const char* text) {
    for (const char* p = text; *p; ++p) con_put_char(static_cast<unsigned char>(*p));
}

// The console has no insert mode: the characters are written over the cell.
void write_chars(const int* chars, int count) {
    for (int i = 0; i < count; ++i) write_char(chars[i]);
}

void shape_for(CursorShape shape) {
    if (shape == SHAPE_COMMAND || shape == SHAPE_EX_LINE) con_normal_cursor();
    else con_tall_cursor();
}

void normal_shape() {
    con_normal_cursor();
    cursor_shape = 0;
}

int role_color(int role, int color) {
    con_set_role_color(role, color);
    return 1;
}

bool yes() { return true; }
bool no() { return false; }

}  // namespace

// Attributes are roles: every write takes the colour of current_role.
const ScreenDriver console_driver = {
//   operation             console form
    .put_char           = write_char,
    .put_text           = write_text,
    .put_cell           = con_put_cell,
    .flush              = con_flush,
    .move               = con_goto,
    .clear_eol          = con_erase_eol,
    .insert_chars       = write_chars,
    .insert_line        = con_insert_row,
    .delete_line        = con_delete_row,
    .scroll_back        = con_scroll_down,
    .cursor_up          = con_cursor_up,
    .delete_char        = [] {},            // never asked: can_delete_chars is false
    .clear_screen       = [] {},            // never asked: clear_screen_cost is 0
    .attribute          = [](int, int role) { if (role >= 0) current_role = role; },
    .role_attribute     = [](int role, int on) { current_role = on < 0 ? ROLE_NORMAL : role; },
    .normal_attribute   = [] {},            // every write carries its role's colour already
    .set_role_color     = role_color,
    .enter_screen       = [] { current_role = ROLE_NORMAL; },   // con_leave left the quit colour
    .leave_screen       = con_leave,
    .set_cursor_shape   = shape_for,
    .reset_cursor_shape = normal_shape,
    .has_visual_bell    = no,
    .has_cursor_shapes  = yes,
    .can_insert_lines   = yes,
    .can_delete_lines   = yes,
    .can_scroll_back    = yes,
    .can_insert_chars   = no,
    .can_delete_chars   = no,
    .wraps              = yes,
    .tabs               = no,
    .clear_screen_cost  = [] { return 0; },
    .row_blank_from     = [](int) { return screen_cols; },   // the console's rows are never tracked
};

}  // namespace morak
