// Input mode: typing text into the text, in insert or overtype mode, with the erase, line
// break, shift, literal and put keys, Ctrl-O visual commands, the wrap margin, showmatch,
// digraphs by overtyping, and the "." buffer that keeps what was typed.
#pragma once

#include "screen/keys.h"
#include "store/lines.h"

namespace morak {

// The two modes of input_mode; each is also the key context its keys are read in.
enum InputModeKind : int {
    INPUT_INSERT   = KEY_CTX_INPUT,    // typed characters go in front of the text
    INPUT_OVERTYPE = KEY_CTX_REPLACE,  // typed characters take the place of the text
};

// Where the text typed by the last input_mode call ends: the position after its last
// character, before the cursor stepped back onto it.
extern Mark input_typed_end;

// Reads keys until ESC (or Ctrl-Z Ctrl-Z) and puts the typed text in place of [from, to)
// (empty for a pure insertion). indent_from (+1, -1 or 0) names the line whose indentation
// a new empty line copies with autoindent. Runs inside the caller's change bracket and
// leaves one open for the caller to close. Returns the cursor: on the first byte of the last
// character typed, or column 0. Under dot_repeat no keys are read: the "." buffer is put.
Mark input_mode(Mark from, Mark to, int mode, int indent_from);

// Bytes of the character a typed key byte begins: the key and the keys that complete it.
int typed_char_bytes(int first_key);
// Reads the keys that complete a character begun by first_key (in context) into out, after
// first_key itself; returns the character's bytes. out holds at least CHAR_KEYS_SIZE bytes.
constexpr int CHAR_KEYS_SIZE = 8;
int read_char_keys(int first_key, int context, char* out);

}  // namespace morak
