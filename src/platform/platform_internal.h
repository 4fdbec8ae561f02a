// Shared between the files of the platform layer only.
#pragma once

#include <cstddef>

namespace morak {

void run_flush_hook();   // writes out buffered screen output, when a hook is set

// While a child runs on the terminal in raw mode, its output is translated as the user's
// terminal mode says (a LF gets its CR); afterwards the editor's own mode comes back.
void console_child_output(bool child_running);

// write() until count bytes are written: count, or -1 on an error other than EINTR.
long write_fully(int fd, const char* data, std::size_t count);
// One read(), repeated after EINTR: bytes read, 0 at the end, -1 on error.
long read_retrying(int fd, void* buffer, std::size_t count);

}  // namespace morak
