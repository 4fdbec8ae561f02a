// Operators and the other visual commands of the key table that are not movements: each
// returns the new cursor, or 0 when it cannot act (the visual loop rings the bell).
#pragma once

#include <cstdint>

#include "store/lines.h"

namespace morak {

// Operators: (start, end) with start < end, end exclusive.
Mark op_delete(Mark start, Mark end);  // d
Mark op_yank(Mark start, Mark end);    // y, Y

// Plain shape.
void redraw_screen();      // Ctrl-L, Ctrl-R
void show_file_status();   // Ctrl-G: the ex file command
void switch_to_ex();       // Q

// TextArg shape: ":" runs the ex command line text (its first byte is the ":").
Mark run_ex_line(Mark from, char* text);

// Counted shape.
Mark pop_tag(Mark from, std::int32_t count, int key, int op);           // Ctrl-T
Mark edit_previous(Mark from, std::int32_t count, int key, int op);     // Ctrl-^
Mark next_error(Mark from, std::int32_t count, int key, int op);        // *
Mark toggle_selection(Mark from, std::int32_t count, int key, int op);  // v, V

// CharArg shape.
Mark set_mark(Mark from, std::int32_t count, int c);        // m
Mark select_buffer(Mark from, std::int32_t count, int c);   // "
Mark run_buffer(Mark from, std::int32_t count, int c);      // @
Mark write_and_quit(Mark from, std::int32_t count, int c);  // ZZ

// WordArg shape.
Mark tag_lookup(const char* word, Mark from, std::int32_t count);      // Ctrl-]
Mark keyword_lookup(const char* word, Mark from, std::int32_t count);  // K

}  // namespace morak
