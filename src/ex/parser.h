// The ex command line: the ex-mode loop, the parser that runs one command line through the
// command table, and the address grammar shared with searches, global and copy/move.
#pragma once

#include "store/lines.h"

namespace morak {

// Reads and runs ex command lines while the editor is in ex mode; returns when the mode
// changes or the input ends.
void ex_loop();

// Runs a modifiable command line of "|"-separated commands. `quote` written just before a
// "|" keeps that "|" in the command (backslash for typed lines, Ctrl-V for scripts).
// Nonzero when a command that asks for autoprint ran.
int run_ex_command(char* text, char quote);

// While a handler runs: the first byte of its argument is one the user typed, not one that
// "%", "#", "\@", a pattern or the default name put there. Only a typed "!" (read, write) or
// "+" (edit) starts a command; false outside run_ex_command.
extern bool argument_lead_typed;

// Parses one address at text. `mark` holds the default position on entry and the parsed
// position on return, or 0 after an error. Returns the first character after the address.
char* parse_address(char* text, Mark& mark);


// The first character at or after p that is not a blank.
char* skip_blanks(char* p);

}  // namespace morak
