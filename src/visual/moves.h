// Movement handlers: each computes a target Mark from the cursor, a count and a key, and
// returns it, or 0 when the move is impossible; the visual loop validates it with
// adjust_move. A count of 0 means none was typed. The line and mark moves, which the ex
// addresses use too, are the store's (store/lines.h).
#pragma once

#include <cstdint>

#include "store/lines.h"

namespace morak {

// Counted shape: (cursor, count, key, pending operator key or 0).
Mark move_left(Mark from, std::int32_t count, int key, int op);           // h, Ctrl-H
Mark move_right(Mark from, std::int32_t count, int key, int op);          // l, space
Mark move_to_line(Mark from, std::int32_t count, int key, int op);        // G
Mark move_first_nonblank(Mark from, std::int32_t count, int key, int op); // ^
Mark move_end_of_line(Mark from, std::int32_t count, int key, int op);    // $
Mark move_to_column(Mark from, std::int32_t count, int key, int op);      // |, Ctrl-X
Mark move_word_forward(Mark from, std::int32_t count, int key, int op);   // w, W
Mark move_word_backward(Mark from, std::int32_t count, int key, int op);  // b, B
Mark move_word_end(Mark from, std::int32_t count, int key, int op);       // e, E
Mark move_sentence(Mark from, std::int32_t count, int key, int op);       // (, )
// {, } paragraphs; "[" and "]" read a second key: "[[" and "]]" sections, a letter starts or
// stops learning keys into that cut buffer.
Mark move_paragraph(Mark from, std::int32_t count, int key, int op);
Mark move_match(Mark from, std::int32_t count, int key, int op);          // %
Mark repeat_find(Mark from, std::int32_t count, int key, int op);         // ;, ","
Mark move_screen_line(Mark from, std::int32_t count, int key, int op);    // H, M, L, Ctrl-_
Mark scroll_screen(Mark from, std::int32_t count, int key, int op);       // Ctrl-B F D U E Y

// CharArg shape: (cursor, count, argument key).
Mark find_forward(Mark from, std::int32_t count, int c);        // f
Mark find_backward(Mark from, std::int32_t count, int c);       // F
Mark till_forward(Mark from, std::int32_t count, int c);        // t
Mark till_backward(Mark from, std::int32_t count, int c);       // T
Mark reposition_screen(Mark from, std::int32_t count, int c);   // z

// The offset of the first byte of line's text that is not a space or a tab (its length on a
// blank line).
int first_nonblank(std::int32_t line);
// Makes m's line the current line; m's offset there, no further than the line's end.
int offset_on_line(Mark m);

// Where vertical moves put the cursor on line for the wanted display column: the character
// that covers the column, else the last character (or the line's end with past_end).
Mark column_position(std::int32_t line, int column, bool past_end);

}  // namespace morak
