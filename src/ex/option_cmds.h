// The option commands: set with its listing, the option lines of mkexrc, the options' start-up
// values from the environment, and the conditions of if, and, or, then and else.
#pragma once

#include <cstddef>
#include <cstdint>

#include "options/options.h"
#include "store/lines.h"

namespace morak {

extern std::int16_t condition_flag;  // result of the last if / and / or

// Environment-derived defaults; called once at start-up after the terminal is set up.
void  init_options();
// The display of "set" (only options marked set) and "set all".
void  show_options(bool all);
// Apply a set argument; the text is modified in place while it is parsed.
void  set_options(char* text);
// Write the "set" lines of mkexrc to an open file.
void  save_options(int fd);
// Evaluate one operand of a condition into out (NUL-terminated, at most room bytes with the
// NUL); returns the rest of the text, or null after an error.
char* eval_operand(char* text, char* out, std::size_t room = 2048);

void cmd_set(Mark from, Mark to, int code, int bang, char* argument);   // set
void cmd_if(Mark from, Mark to, int code, int bang, char* argument);    // if and or
void cmd_then(Mark from, Mark to, int code, int bang, char* argument);  // then else

}  // namespace morak
