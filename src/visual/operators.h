// Operators and the other visual commands of the key table that are not movements: each
// returns the new cursor, or 0 when it cannot act (the visual loop rings the bell).
#pragma once

#include <cstdint>

#include "store/lines.h"
#include "visual/input.h"

namespace morak {

extern char          filter_command[150];  // the command last typed after "!", for "."
extern char          replace_second_byte[CHAR_KEYS_SIZE];  // after the first byte of the character last given to r
extern std::int32_t  overtype_length;      // bytes the last R typed over; -1 several lines, 0 none
extern int           number_op_key;        // the key given to the last "#"
extern int           menu_item;            // the pop-up menu item highlighted first next time

// Operators: (start, end) with start < end, end exclusive. The line-wise ones work on the
// lines from start's through the one before end (end's own when it is not at column 0).
Mark op_delete(Mark start, Mark end);       // d
Mark op_yank(Mark start, Mark end);         // y, Y
Mark op_change(Mark start, Mark end);       // c, C, S
Mark op_shift_left(Mark start, Mark end);   // <
Mark op_shift_right(Mark start, Mark end);  // >
Mark op_reformat(Mark start, Mark end);     // =
Mark op_filter(Mark start, Mark end);       // !
Mark op_substitute(Mark start, Mark end);   // &
Mark popup_menu(Mark start, Mark end);      // \: the pop-up command menu on the region

// Plain shape.
void redraw_screen();      // Ctrl-L, Ctrl-R
void show_file_status();   // Ctrl-G: the ex file command
void switch_to_ex();       // Q

// TextArg shape: ":" runs the ex command line text (its first byte is the ":").
Mark run_ex_line(Mark from, char* text);

// Counted shape.
Mark delete_chars(Mark from, std::int32_t count, int key, int op);      // x, X
Mark substitute_chars(Mark from, std::int32_t count, int key, int op);  // s
Mark overtype(Mark from, std::int32_t count, int key, int op);          // R
Mark toggle_case(Mark from, std::int32_t count, int key, int op);       // ~
Mark join_lines(Mark from, std::int32_t count, int key, int op);        // J
Mark put_cut(Mark from, std::int32_t count, int key, int op);           // p, P
Mark undo_change(Mark from, std::int32_t count, int key, int op);       // u
Mark restore_line(Mark from, std::int32_t count, int key, int op);      // U
Mark start_input(Mark from, std::int32_t count, int key, int op);       // i, a, I, A, o, O
Mark pop_tag(Mark from, std::int32_t count, int key, int op);           // Ctrl-T
Mark edit_previous(Mark from, std::int32_t count, int key, int op);     // Ctrl-^
Mark next_error(Mark from, std::int32_t count, int key, int op);        // *
Mark toggle_selection(Mark from, std::int32_t count, int key, int op);  // v, V

// CharArg shape.
Mark replace_chars(Mark from, std::int32_t count, int c);   // r
Mark set_mark(Mark from, std::int32_t count, int c);        // m
Mark select_buffer(Mark from, std::int32_t count, int c);   // "
Mark run_buffer(Mark from, std::int32_t count, int c);      // @
Mark write_and_quit(Mark from, std::int32_t count, int c);  // ZZ

// WordArg shape.
Mark change_number(const char* word, Mark from, std::int32_t count);   // #
Mark tag_lookup(const char* word, Mark from, std::int32_t count);      // Ctrl-]
Mark keyword_lookup(const char* word, Mark from, std::int32_t count);  // K

}  // namespace morak
