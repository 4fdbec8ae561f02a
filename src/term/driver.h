// The screen driver: every screen operation whose form differs between a terminal driven by
// escape sequences and the PC console, one instance for each. choose_screen_driver points
// screen_driver at one of them; the primitives of term.h call through it.
#pragma once

#include "term/term.h"

namespace morak {

struct ScreenDriver {
    // Output
    void (*put_char)(int c);                                   // out_char: LF is followed by CR
    void (*put_text)(const char* text);                        // out_text: no CR added
    void (*put_cell)(const char* bytes, int count, int width); // out_cell
    void (*flush)();                                           // what waits goes out
    void (*move)(int column, int row);                         // move_to, outside batch mode
    void (*clear_eol)();
    void (*insert_chars)(const int* chars, int count);         // in insert mode, shifting the rest
    void (*insert_line)();
    void (*delete_line)();
    void (*scroll_back)();
    void (*cursor_up)();
    void (*delete_char)();
    void (*clear_screen)();
    // Attributes: a terminal sends the sequences of attribute_strings, the console takes a role
    void (*attribute)(int index, int role);                    // index: the sequence (none < 0); role: the console's (none < 0)
    void (*role_attribute)(int role, int on);                  // set_attribute; on: the start sequence, -1 for a plain role
    void (*normal_attribute)();
    int  (*set_role_color)(int role, int color);               // 1 when set, 0 when it cannot be shown
    // Screen mode and cursor shape
    void (*enter_screen)();                                    // after raw mode is on
    void (*leave_screen)();                                    // before raw mode goes off
    void (*set_cursor_shape)(CursorShape shape);
    void (*reset_cursor_shape)();
    // Capabilities
    bool (*has_visual_bell)();
    bool (*has_cursor_shapes)();
    bool (*can_insert_lines)();
    bool (*can_delete_lines)();
    bool (*can_scroll_back)();
    bool (*can_insert_chars)();
    bool (*can_delete_chars)();
    bool (*wraps)();                                           // terminal_wraps
    bool (*tabs)();                                            // terminal_tabs
    int  (*clear_screen_cost)();                               // 0 when clear_screen does nothing
    int  (*row_blank_from)(int row);                           // screen_cols when not known
};

extern const ScreenDriver escape_driver;    // escape sequences from the terminal's description (term.cpp)
extern const ScreenDriver console_driver;   // the PC console (console.cpp)
extern const ScreenDriver* screen_driver;   // the one the pcbios option chose

// The escape driver's colours: the role's sequence in the attribute buffers (color.cpp).
int ansi_role_color(int role, int color);

}  // namespace morak
