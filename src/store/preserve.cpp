// Crash preservation: the temp file already holds the text as of the start of the last
// change; hand it to the preserve program and end the editor.
#include "store/preserve.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "cut/cut.h"
#include "extern/extern.h"
#include "main/entry.h"
#include "platform/platform.h"
#include "store/blocks.h"
#include "store/files.h"
#include "term/term.h"

namespace morak {

namespace {

volatile std::sig_atomic_t preserving = 0;  // set once preservation has begun

const char* reason_for(int signal_number) {
    switch (signal_number) {
        case SIG_ILLEGAL:   return "-Morak hit an illegal instruction";
        case SIG_SEGV:      return "-Morak had a segmentation violation";
        case SIG_TERMINATE: return "-Morak was terminated";
        default:            return "-Morak died";
    }
}

// The temp name as one word for the command interpreter: unchanged when it holds only
// ordinary path characters, else in single quotes.
void quote_for_shell(char* out, std::size_t size, const char* name) {
    bool plain = *name != 0;
    for (const char* p = name; *p; ++p) {
        if (!std::strchr("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./-:", *p)) plain = false;
    }
    if (plain) {
        std::snprintf(out, size, "%s", name);
        return;
    }
    std::size_t n = 0;
    auto put = [&](char c) { if (n + 1 < size) out[n++] = c; };
    put('\'');
    for (const char* p = name; *p; ++p) {
        if (*p == '\'') {
            put('\''); put('\\'); put('\''); put('\'');
        } else {
            put(*p);
        }
    }
    put('\'');
    out[n] = 0;
}

}  // namespace

void preserve_and_exit(int signal_number) {
    // A fatal store error is a failure: it ends with the status of the other fatal temp-file
    // errors, never with the 0 that means the file was written.
    const int status = signal_number ? signal_number : 9;
    // A second fatal signal while preserving (or the preserve program failing inside us)
    // must not run the hand-over twice.
    if (preserving) process_exit_now(status);
    preserving = 1;

    end_screen_mode();
    const char* reason = reason_for(signal_number);

    if (temp_number > 0 && temp_fd >= 0) {
        file_close(temp_fd);
        temp_fd = -1;
        char quoted[2 * TEMP_NAME_SIZE + 8];
        quote_for_shell(quoted, sizeof quoted, temp_name);
        std::snprintf(scratch_block, SCRATCH_SIZE, "%s \"%s\" %s", "mrkprsv", reason, quoted);
        run_shell_command(scratch_block);
    }

    // In a signal handler the heap may be in use by the interrupted code, so the buffers are
    // not emptied: only the temp files they and the editor hold are deleted.
    remove_temp_files(true);
    process_exit(status);
}

}  // namespace morak
