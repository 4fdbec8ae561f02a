// The visual main loop and the state it shares with the ex parser and input mode: the saved
// line of the U command and the word under the cursor.
#pragma once

#include <cstdint>

#include "store/lines.h"

namespace morak {

// Key flags of the key-command table.
enum KeyFlag : std::uint16_t {
    KF_MOVE           = 0x0001,  // a movement, may follow a pending operator
    KF_AFTER_OP       = 0x0002,  // may come between an operator and its movement
    KF_FIRST_NONBLANK = 0x0004,  // the cursor goes to the first non-blank after the move
    KF_INCLUSIVE      = 0x0008,  // an operator includes the character at the range's end
    KF_TO_LINES       = 0x0010,  // the range's end moves back a byte, then both to column 0
    KF_LINEWISE       = 0x0018,  // both bits: the range covers whole lines
    KF_KEEP_COLUMN    = 0x0020,  // the move keeps want_column
    KF_MARK_CONTEXT   = 0x0040,  // the position before the move goes to context_mark
    KF_CHANGES        = 0x0080,  // changes text: recorded for "." and saves the U line
    KF_MUST_MOVE      = 0x0100,  // added by the loop: a failed move rings the bell
    KF_STOP_AT_EOL    = 0x0200,  // a range ending on a later line's first non-blank stops at EOL
    KF_PAST_END       = 0x0400,  // input mode: the cursor may rest after the last character
    KF_IN_SELECTION   = 0x0800,  // allowed while a selection is active
};

extern std::uint16_t extra_move_flags;  // flags of this one move, ORed in by its handler
extern std::int32_t u_line_number;  // line whose old text U restores; 0 none, -1 just restored
extern char u_line_text[2049];      // that text: up to 2047 bytes, the newline U adds, NUL

// The run of word characters around position m, in a 132-byte buffer (cut at 131
// characters) valid until the next call; null when the byte at m is not a word character.
const char* word_at_cursor(Mark m);

// Runs visual mode until edit_mode changes.
void visual_loop();

}  // namespace morak
