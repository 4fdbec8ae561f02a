// Crash preservation: the temp file already holds the text as of the start of the last
// change; hand it to the preserve program and end the editor.
#include "store/preserve.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include "options/options.h"
#include "platform/platform.h"
#include "store/blocks.h"
#include "store/files.h"
#include "store/held.h"
#include "term/term.h"

namespace morak {

void (*preserve_cleanup_hook)() = nullptr;  // the filters' remove_filter_files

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

// On the standard error stream: where the text is, and how the recover program finds it
// (the temp directory may not be the one it looks in by default).
void report_kept_text() {
    static char directory[TEMP_NAME_SIZE];
    static char quoted[2 * TEMP_NAME_SIZE + 8];
    static char text[sizeof quoted + TEMP_NAME_SIZE + 128];
    std::snprintf(directory, sizeof directory, "%s", temp_name);
    char* slash = std::strrchr(directory, '/');
    if (slash == directory) slash[1] = 0;
    else if (slash) *slash = 0;
    else std::snprintf(directory, sizeof directory, ".");
    quote_for_shell(quoted, sizeof quoted, directory);
    std::snprintf(text, sizeof text, "The preserve program failed: the text is kept in %s (\"mrkrec -d %s\" lists it)\n",
                  temp_name, quoted);
    file_write(2, text, std::strlen(text));
}

}  // namespace

void preserve_and_exit(int signal_number) {
    // Nothing may interrupt the hand-over: a hang-up after the end of input, or a second
    // termination, waits for it and then dies with the process.
    signals_hold_for_exit();
    // A fatal store error is a failure: it ends with the status of the other fatal temp-file
    // errors, never with the 0 that means the file was written.
    const int status = signal_number ? signal_number : 9;
    // A fault while preserving (or the preserve program failing inside us) must not run
    // the hand-over twice.
    if (preserving) process_exit_now(status);
    preserving = 1;

    end_screen_mode();
    const char* reason = reason_for(signal_number);

    bool kept = false;
    if (temp_number > 0 && temp_fd >= 0) {
        // A cleaner may have removed the temp file; the handle still reaches the text.
        bool named = restore_temp_file();
        file_close(temp_fd);
        temp_fd = -1;
        // Names as long as a path may be do not fit scratch_block.
        static char quoted[2 * TEMP_NAME_SIZE + 8];
        static char command[sizeof quoted + 64];
        quote_for_shell(quoted, sizeof quoted, temp_name);
        std::snprintf(command, sizeof command, "%s \"%s\" %s", "mrkprsv", reason, quoted);
        // When the preserve program cannot run or fails, the temp file itself is the copy
        // the recover program finds. The platform's runner allocates nothing, so a signal
        // handler may use it.
        if (!named) {
            const char lost[] = "The temp file was removed: the text could not be preserved\n";
            file_write(2, lost, sizeof lost - 1);
        } else if (run_program(opt_shell, command) != 0) {
            kept = true;
            report_kept_text();
        }
    }

    // In a signal handler the heap may be in use by the interrupted code, so the buffers are
    // not emptied: only the temp files they and the editor hold are deleted.
    remove_temp_files(!kept);
    if (preserve_cleanup_hook) preserve_cleanup_hook();
    // A write cut short leaves the file as it was; the new file beside it goes.
    if (replacing && replacing->temp[0]) file_delete(replacing->temp);
    // Exit handlers could wait for a lock that the interrupted code holds.
    process_exit_now(status);
}

}  // namespace morak
