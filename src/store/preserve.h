// Crash preservation: hand the temp file to the preserve program and end the editor when a
// fatal signal arrives or the temp file becomes unusable.
#pragma once

namespace morak {

// Run "mrkprsv \"reason\" temp_name" for the open temp file, release the cut buffers and
// exit with the signal number (0 from the store: a fatal temp-file error). Safe to install
// as a signal handler.
[[noreturn]] void preserve_and_exit(int signal_number);

// The last step of preserve_and_exit before the process ends: the filters delete their temp
// files (set at start-up). It may run in a signal handler, so it allocates nothing.
extern void (*preserve_cleanup_hook)();

}  // namespace morak
