// Ex commands that act on the matches of a pattern: substitute with its repeat forms & and ~,
// and global/vglobal.
#pragma once

#include "store/lines.h"

namespace morak {

extern int global_running;  // set while global/vglobal runs its commands; interrupts clear it

void cmd_substitute(Mark from, Mark to, int code, int bang, char* argument);  // substitute & ~
void cmd_global(Mark from, Mark to, int code, int bang, char* argument);      // global vglobal

constexpr int CODE_SUBST_REPEAT = 49, CODE_SUBSTITUTE = 50;  // & and ~; substitute
constexpr int CODE_GLOBAL = 21, CODE_VGLOBAL = 60;

}  // namespace morak
