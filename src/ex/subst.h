// Ex commands that act on the matches of a pattern: substitute with its repeat forms & and ~,
// and global/vglobal.
#pragma once

#include "ex/table.h"
#include "store/lines.h"

namespace morak {

extern int global_running;  // set while global/vglobal runs its commands; interrupts clear it

void cmd_substitute(Mark from, Mark to, int code, int bang, char* argument);  // substitute & ~
void cmd_global(Mark from, Mark to, int code, int bang, char* argument);      // global vglobal

}  // namespace morak
