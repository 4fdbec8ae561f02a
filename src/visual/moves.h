// Movement handlers: each computes a target Mark from the cursor, a count and a key, and
// returns it, or 0 when the move is impossible. The ex parser uses the mark and line moves.
#pragma once

#include <cstdint>

#include "store/lines.h"

namespace morak {

// "'" and "`" with the argument key c: a lower-case letter gives that mark ("mark '%c is
// unset" when it is not set); "'" or "`" gives context_mark, or line 1 when it is unset.
Mark move_to_mark(Mark from, std::int32_t count, int c);

// Line movements: "k", Ctrl-P, "-" go count lines up; "j", Ctrl-J, Ctrl-M, Ctrl-N, "+" go
// count lines down; "_" goes count - 1 lines down. The offset stays; 0 outside the text.
Mark move_lines(Mark from, std::int32_t count, int key, int op);

}  // namespace morak
