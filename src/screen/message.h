// The message line: messages (deferred in visual mode, at once in ex mode), the bell, the
// mode indicator and ruler, and the ex-line editor on the bottom row.
#pragma once

namespace morak {

void show_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace morak
