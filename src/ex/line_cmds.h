// Ex commands that edit or show lines without a pattern: delete/yank, put, append/insert/
// change, join, shifts, print/list/number, copy/move, undo, read and mark.
#pragma once

#include "ex/table.h"
#include "store/lines.h"

namespace morak {

void cmd_print(Mark from, Mark to, int code, int bang, char* argument);   // print list # number
void cmd_append(Mark from, Mark to, int code, int bang, char* argument);  // append insert change
void cmd_delete(Mark from, Mark to, int code, int bang, char* argument);  // delete yank
void cmd_join(Mark from, Mark to, int code, int bang, char* argument);    // join
void cmd_mark(Mark from, Mark to, int code, int bang, char* argument);    // k mark
void cmd_move(Mark from, Mark to, int code, int bang, char* argument);    // move to copy
void cmd_read(Mark from, Mark to, int code, int bang, char* argument);    // read
void cmd_undo(Mark from, Mark to, int code, int bang, char* argument);    // undo
void cmd_shift(Mark from, Mark to, int code, int bang, char* argument);   // < >
void cmd_put(Mark from, Mark to, int code, int bang, char* argument);     // put

}  // namespace morak
