// The error list: errlist reads compiler messages one line at a time, goes to the file and
// line each names and shows the message; make and cc run the build into "errlist".
#include "ex/errlist.h"

#include <cstdio>
#include <cstring>

#include "extern/extern.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/message.h"
#include "screen/redraw.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "store/files.h"
#include "term/term.h"

namespace morak {

// Steps through a list of compiler messages, one error for each command, and moves the cursor to
// the place named. cmd_errlist reads on from errlist_offset, has parse_error_line pick file, line
// and message out of the text, and loads the file if it is not the current one. The handle, offset
// and errlist_base last between commands; the base lets later jumps allow for lines added or
// removed since. cmd_make fills "errlist" from a build and, outside VISUAL_EX_MODE, goes on into
// cmd_errlist.
int          errlist_handle = -2;
long         errlist_offset = 0;
std::int32_t errlist_base   = 0;
char         error_file[ERROR_NAME_SIZE] = "";
std::int32_t error_line     = 0;

namespace {

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit_char(char c) { return c >= '0' && c <= '9'; }

// "rror" after any first character, as in "Error" and "error".
bool is_error_word(const char* p) { return p[0] != '\0' && std::strncmp(p + 1, "rror", 4) == 0; }

// The negative handle makes the next errlist without an argument open "errlist" again from its
// start.
void close_errlist() {
    if (errlist_handle >= 0) file_close(errlist_handle);
    errlist_handle = -1;
}

// Opens an error list from its start; untranslated, so that offsets are byte positions.
void open_errlist(const char* name) {
    close_errlist();
    errlist_handle = file_open(name, OPEN_READ, false);
    if (errlist_handle < 0) report_not_regular(name);
    errlist_offset = 0;
    errlist_base = line_count;
}

}  // namespace

// Returns a pointer into line, line itself when no message text is left, or null when no usable
// place is named; error_file and error_line change only on success. If foo.c exists, "foo.c(12):
// error C2065: 'x' undeclared" gives foo.c, 12 and "'x' undeclared".
const char* parse_error_line(const char* line) {
    const char* p = line;
    if (is_error_word(p)) p += 5;
    else if (p[0] != '\0' && std::strncmp(p + 1, "arning", 6) == 0) p += 7;

    while (*p && !is_word_char(*p)) ++p;
    const char* name = p;
    while (is_word_char(*p) || *p == '.') ++p;
    std::size_t length = static_cast<std::size_t>(p - name);
    // A name with a slash right after it is a directory part, so the line is passed over. The
    // length limit leaves room for the NUL.
    if (*p == '/' || length == 0 || length >= sizeof error_file) return nullptr;
    // In "*** Error 1" the first word found is Error itself, not a file.
    if (length == 5 && is_error_word(name)) return nullptr;
    char file[ERROR_NAME_SIZE];
    std::memcpy(file, name, length);
    file[length] = '\0';
    // A directory of that name is no file to go to: loading it would leave an empty text.
    if (!file_exists(file) || file_is_directory(file)) return nullptr;

    while (*p && !is_digit_char(*p)) ++p;
    if (*p == '\0') return nullptr;
    // A digit inside a word, as in "x1", is no line number, and the whole line is given up.
    if (p > line && (is_letter(p[-1]) || p[-1] == '_')) return nullptr;
    long number = 0;
    while (is_digit_char(*p)) {
        // Further digits are consumed but not added, so number stays at 999999999 or below and
        // fits the 32-bit error_line.
        if (number < 100000000) number = number * 10 + (*p - '0');
        ++p;
    }
    if (number == 0) return nullptr;

    while (*p && *p != ' ' && *p != '\t') ++p;
    // Drops blanks, colons and a severity word with its code, up to the colon. An "error:" with
    // the colon directly behind it stays in the message.
    while (*p) {
        const char* after = p + 1;
        if (std::strncmp(after, "rror ", 5) == 0 || std::strncmp(after, "arning ", 7) == 0 ||
            std::strncmp(after, "atal error", 10) == 0) {
            while (*p && *p != ':') ++p;
        } else if (*p == ' ' || *p == '\t' || *p == ':') {
            ++p;
        } else {
            break;
        }
    }
    std::memcpy(error_file, file, length + 1);
    error_line = static_cast<std::int32_t>(number);
    return *p ? p : line;
}

void cmd_errlist(Mark, Mark, int, int bang, char* argument) {
    if (argument[0] != '\0') open_errlist(argument);
    else if (errlist_handle < 0) open_errlist("errlist");
    if (errlist_handle < 0) {
        show_message("There is no errlist file");
        ring_bell();
        return;
    }
    char line[ERROR_LINE_SIZE + 1];
    const char* message = nullptr;
    long length = 0;
    for (;;) {
        // A long list without an error line in it: Ctrl-C stops the search where it is.
        if (stop_requested()) return;
        // A read can run past the end of its line, so the position is set from errlist_offset each
        // time.
        file_seek(errlist_handle, errlist_offset, 0);
        long n = file_read(errlist_handle, line, ERROR_LINE_SIZE);
        if (n <= 0) {
            show_message("No more errors");
            ring_bell();
            close_errlist();
            return;
        }
        line[n] = '\0';
        char* newline = static_cast<char*>(std::memchr(line, '\n', n));
        if (newline != nullptr) {
            *newline = '\0';
            length = newline - line + 1;
        } else {
            // An over-long line: its first part is examined, the rest is skipped.
            length = n;
            char skip[ERROR_LINE_SIZE];
            long got;
            bool found = false;
            // Reads on only to count, so that length covers the whole line and the next search
            // starts just behind it.
            while (!found && (got = file_read(errlist_handle, skip, sizeof skip)) > 0) {
                const char* end = static_cast<const char*>(std::memchr(skip, '\n', got));
                length += end ? end - skip + 1 : got;
                found = end != nullptr;
            }
            // The file's last line: a Ctrl-Z that ends the file is not part of it.
            if (!found && length == n && line[n - 1] == '\x1A') line[n - 1] = '\0';
        }
        std::size_t used = std::strlen(line);
        if (used > 0 && line[used - 1] == '\r') line[used - 1] = '\0';
        message = parse_error_line(line);
        if (message != nullptr) break;
        // Only rejected lines are passed here. The accepted one is passed at the very end, so that
        // after a refused discard_file the next errlist finds it again.
        errlist_offset += length;
    }

    if (std::strcmp(error_file, orig_name) != 0) {
        if (!discard_file(bang)) {
            show_message("Use :er! to abort changes, or :w to save changes");
            ring_bell();
            return;
        }
        char name[ERROR_NAME_SIZE];
        std::memcpy(name, error_file, sizeof name);
        load_file(name);
        errlist_base = line_count;
    } else if (errlist_base == 0) {
        errlist_base = line_count;
    }
    std::int32_t target = error_line + line_count - errlist_base;
    if (target > line_count) target = line_count;
    if (target < 1) target = 1;
    cursor = make_mark(target, 0);
    if (edit_mode == VISUAL_MODE) redraw(cursor, 0);

    if (line_count > errlist_base) {
        show_message("line %ld(+%ld): %.60s", static_cast<long>(error_line),
                     static_cast<long>(line_count - errlist_base), message);
    } else if (line_count < errlist_base) {
        show_message("line %ld(-%ld): %.60s", static_cast<long>(error_line),
                     static_cast<long>(errlist_base - line_count), message);
    } else {
        show_message("line %ld: %.65s", static_cast<long>(error_line), message);
    }
    errlist_offset += length;
}

void cmd_make(Mark, Mark, int code, int bang, char* argument) {
    if ((file_flags & FILE_MODIFIED) && !bang) {
        show_message("\"%s\" not saved yet", orig_name);
        return;
    }
    char command[SCRATCH_SIZE];
    std::snprintf(command, sizeof command, "%s %s", code == CODE_CC ? opt_cc : opt_make, argument);
    put_text(command);
    out_char('\n');

    close_errlist();
    int fd = file_open("errlist", OPEN_WRITE, false);
    if (fd < 0) {
        if (report_not_regular("errlist")) return;
        file_delete("errlist");
        return;
    }
    end_screen_mode();
    // The command inherits handle 2, so its error output goes to the file while kept holds the
    // editor's own handle for restoring afterwards.
    int kept = dup_handle(2);
    dup2_handle(fd, 2);
    run_shell_command(command);
    dup2_handle(kept, 2);
    file_close(kept);
    file_close(fd);
    begin_screen_mode(edit_mode == EX_MODE);

    // In VISUAL_EX_MODE no jump is made. The list stays closed, so the next errlist without an
    // argument starts at the top of this build's messages.
    if (edit_mode != VISUAL_EX_MODE) {
        char name[] = "errlist";
        cmd_errlist(0, 0, code, bang, name);
        if (edit_mode == VISUAL_MODE) flush_output();
    }
}

}  // namespace morak
