// Crash preservation: hand the temp file to the preserve program and end the editor when a
// fatal signal arrives or the temp file becomes unusable.
#pragma once

namespace morak {

// Run "mrkprsv \"reason\" temp_name" for the open temp file, release the cut buffers and
// exit with the signal number (0 from the store: a fatal temp-file error). Safe to install
// as a signal handler.
[[noreturn]] void preserve_and_exit(int signal_number);

}  // namespace morak
