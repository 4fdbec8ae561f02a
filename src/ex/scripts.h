// Ex commands from files and cut buffers: script files (start-up scripts and source), the @
// macro command, and the " comment.
#pragma once

#include "store/lines.h"

namespace morak {

extern int macro_running;  // set while an @ macro runs, so that macros cannot nest

// Runs every newline-ended line of a text file as an ex command line (Ctrl-V quotes "|").
// 1 when the file was opened, 0 when it could not be (no message). An interrupt ends the
// scripts that run, and so does a nest of scripts too deep or running too many lines.
int run_script(const char* name);
// The "exfile.rc" script of the home directory, after every load; what it changes does not
// count as a change of the file.
void run_exfile_script();

void cmd_source(Mark from, Mark to, int code, int bang, char* argument);   // source
void cmd_at(Mark from, Mark to, int code, int bang, char* argument);       // @
void cmd_comment(Mark from, Mark to, int code, int bang, char* argument);  // "

}  // namespace morak
