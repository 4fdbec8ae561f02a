// Ex commands that edit or show lines without a pattern: delete/yank, put, append/insert/
// change, join, shifts, print/list/number, copy/move, undo, read and mark.
#pragma once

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

// Command codes the handlers and their callers (visual mode) tell apart.
constexpr int CODE_APPEND = 3, CODE_CHANGE = 9, CODE_COPY = 12, CODE_DELETE = 14,
              CODE_INSERT = 23, CODE_LIST = 25, CODE_MOVE = 30, CODE_NUMBER = 32,
              CODE_PRINT = 37, CODE_READ = 40, CODE_SHIFT_LEFT = 45, CODE_SHIFT_RIGHT = 46,
              CODE_YANK = 65;

}  // namespace morak
