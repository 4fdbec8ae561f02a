// The ex command table: every ex command with its code, handler and flags, in lookup order.
#pragma once

#include "store/lines.h"

namespace morak {

// Every ex command handler: first and last address, command code, bang flag (1 after "!"),
// and the modifiable argument text (never null).
using ex_handler = void (*)(Mark from, Mark to, int code, int bang, char* argument);

}  // namespace morak
