// Loading and saving files: moving text between files and the temp-file block store, the
// per-file status flags, the name block of the temp file, and per-file start-up commands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "store/lines.h"

namespace morak {

// Bits of file_flags: the status of the text being edited.
enum : std::uint16_t {
    FILE_READONLY       = 0x02,  // readonly option, or no write permission, at load
    FILE_HAD_NULS       = 0x04,  // NUL bytes were read (and became 0x80)
    FILE_MODIFIED       = 0x08,  // changed since the last write under its own name
    FILE_ADDED_NEWLINES = 0x10,  // newlines were inserted while reading
    FILE_HAD_BACKSPACES = 0x20,  // backspaces were dropped while reading (beautify)
    FILE_UNDOABLE       = 0x40,  // a change has been made that undo can take back
    FILE_NOT_EDITED     = 0x80,  // the file command renamed the text
    FILE_HAD_CONTROL_Z  = 0x100, // a DOS file that ended in Ctrl-Z: written in that form, it does again
};

constexpr int NAME_SIZE      = 256;  // bytes of orig_name and prev_orig_name
constexpr int TEMP_NAME_SIZE = PATH_SIZE + 32;  // bytes of temp_name: directory, "/" and "mrk_%x.%x"

extern std::uint16_t file_flags;                   // FILE_* bits; 0 when the text is abandoned
extern char          orig_name[NAME_SIZE];         // the file being edited; empty when unnamed
extern char          prev_orig_name[NAME_SIZE];    // the alternate file name
extern std::int32_t  prev_line;                    // cursor line when the previous text was abandoned
extern char          temp_name[TEMP_NAME_SIZE];    // path of the current temp file
extern std::uint16_t temp_number;                  // temp files tried so far; part of their names
extern FileIdentity  orig_identity;                // the file of orig_name as loaded or last written
extern FileReplacement* replacing;                 // the file being written, while it is
extern std::int16_t  exit_status;                  // process exit code: 1 until the file is written under its own name
// The line that the visual U command restores. Its buffer is also where write_name_block
// builds the name block, which forgets the line; ex commands and loading forget it too.
extern std::int32_t  u_line_number;                // line whose old text U restores; 0 none, -1 just restored
extern char          u_line_text[2049];            // that text: up to 2047 bytes, the newline U adds, NUL

// A file the text is being written to: replaced whole (see FileReplacement), or added to.
// While the file itself is written over, the temp file's header names the text being
// written, so that the preserve program keeps that text if the editor dies before the end.
struct TextWriter {
    FileReplacement replacement;          // a whole file
    int             fd = -1;              // where the text goes
    bool            append = false;       // added at the end of the file
    bool            crlf = false;         // each "\n" written as CR LF
    bool            control_z = false;    // the file ends in a Ctrl-Z
    bool            header_swapped = false;
    std::uint16_t   old_header[1024];     // the temp file's block 0 during an in-place write
};
// Opens name for the text: append adds to its end, in the form that file has (creating it
// when missing); otherwise the text replaces it in the form of the crlf option. -1 when it
// cannot be opened; file_error() says why.
int  begin_text_write(TextWriter& w, const char* name, bool append);
// Adds the closing Ctrl-Z and puts the written text in place; false when that failed.
bool finish_text_write(TextWriter& w, const char* name);
// Gives up a write that failed half-way.
void abandon_text_write(TextWriter& w);
// After an open of name failed: when name was turned away for not being a regular file, says
// so and returns true; otherwise false, and the caller gives its own message.
bool report_not_regular(const char* name);

// Start a new temp file for `name` (null or empty: an unnamed, empty text); returns 0.
// The previous text must have been abandoned.
int  load_file(const char* name);
// Write the whole text to `name` (null or empty: orig_name; ">>name" appends); 1 if written.
int  save_file(const char* name, int force);
// Abandon the text unless it is modified (force overrides); 1 if abandoned or none.
int  discard_file(int force);
// Write the text if modified, then abandon it; 1 if abandoned.
int  save_and_discard(int force);
// Writes lines from..to, each with its newline, through fd; the number of lines, or -1
// after "Write failed".
long write_lines(int fd, Mark from, Mark to);
// Rewrite temp-file block 1 with the full path of `name`; null writes the abandoned form.
void write_name_block(const char* name);
// What the ex layer does for a text just loaded (set at start-up): runs the command of one
// modeline, and the "exfile.rc" script of the home directory.
extern void (*modeline_hook)(char* command);
extern void (*exfile_hook)();
// Run the "ex:" / "vi:" modelines of lines first to last (with the modelines option).
void run_modelines(std::int32_t first, std::int32_t last);
// Close the temp file and open it again by temp_name, so that the system commits it.
void reopen_temp();
// Make temp_name lead to the open temp file again when it no longer does (a cleaner removed
// the file): its contents are copied from the handle into a new file under a temp name.
// False when the name leads nowhere it should and no copy could be made. Safe in a signal
// handler.
bool restore_temp_file();
// The name of temp file number `number` of this process.
void build_temp_name(char* out, std::size_t size, int number);

}  // namespace morak
