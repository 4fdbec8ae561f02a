// The visual main loop and the state it shares with the ex parser and input mode: the saved
// line of the U command, the marked region, and the word under the cursor.
#pragma once

#include <cstdint>

#include "store/lines.h"

namespace morak {

extern std::int32_t u_line_number;  // line whose old text U restores; 0 none, -1 just restored
extern char u_line_text[2049];      // that text: up to 2047 bytes, the newline U adds, NUL
extern Mark visible_mark;           // other end of the marked region; 0 when none
extern int selection_by_lines;      // the marked region is line-wise (V)

// The run of word characters around position m, in a 132-byte buffer (cut at 131
// characters) valid until the next call; null when the byte at m is not a word character.
const char* word_at_cursor(Mark m);

// Runs visual mode until edit_mode changes.
void visual_loop();

}  // namespace morak
