// Loading and saving files, the file status flags, the name block and per-file commands.
#include "store/files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "options/options.h"
#include "platform/platform.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "store/held.h"
#include "store/lines.h"
#include "store/modify.h"
#include "store/preserve.h"
#include "term/term.h"

namespace morak {

std::uint16_t file_flags = 0;                   // FILE_* bits of the text being edited
char          orig_name[NAME_SIZE] = "";        // the file being edited
char          prev_orig_name[NAME_SIZE] = "";   // the alternate file name
std::int32_t  prev_line = 0;                    // cursor line of the abandoned text
char          temp_name[TEMP_NAME_SIZE] = "";   // path of the current temp file
std::uint16_t temp_number = 0;                  // temp files tried by this process
FileIdentity  orig_identity;                    // orig_name's file as loaded or last written
FileReplacement* replacing = nullptr;           // the file being written, for a fatal signal
std::int16_t  exit_status = 1;                  // bit 0 cleared by a write under the file's own name
std::int32_t  u_line_number = 0;                // line whose old text U restores
char          u_line_text[2049];                // that text, or the name block being built
void (*modeline_hook)(char* command) = nullptr;  // the ex parser
void (*exfile_hook)() = nullptr;                 // the scripts' run_exfile_script

namespace {

constexpr int LOAD_LIMIT  = 2047;  // bytes of text a block holds
constexpr int BREAK_AT    = 80;    // where a line longer than a block is broken
constexpr int LAST_FILLED = 1022;  // filling this block means the file is too big
constexpr char CONTROL_Z  = 0x1A;
// After the name and its NUL, the name block says when the file is written with CR LF line
// ends (and a closing Ctrl-Z), so that the recover program writes the text back that way.
constexpr const char* FORM_CRLF           = "form=crlf";
constexpr const char* FORM_CRLF_CONTROL_Z = "form=crlf+ctrl-z";

// A file is read and written through this buffer, 64 KB a call rather than a block.
char          file_buffer[64 * 1024];  // bytes of the file being loaded or written
std::size_t   buffer_used;             // bytes in file_buffer
std::size_t   buffer_taken;            // of them, bytes handed on when loading

// A fatal load or temp-file error: ex mode first, so that the message is written at once;
// then the terminal is restored and the process ends with status 9. A changed text goes to
// the preserve program; otherwise no temp file is needed any more, and none is left.
template <typename... Args>
[[noreturn]] void fatal_exit(const char* format, Args... args) {
    edit_mode = EX_MODE;
    show_message(format, args...);
    if (temp_fd >= 0 && (file_flags & FILE_MODIFIED)) preserve_and_exit(0);
    bool own = temp_fd >= 0;
    if (own) file_close(temp_fd);
    temp_fd = -1;
    remove_temp_files(own);
    end_screen_mode();
    flush_output();
    process_exit(9);
}

// Copy name into a 256-byte name buffer; false (and the buffer emptied) when it is too long.
bool set_name(char* buffer, const char* name) {
    if (std::strlen(name) >= static_cast<std::size_t>(NAME_SIZE)) {
        buffer[0] = 0;
        return false;
    }
    std::snprintf(buffer, NAME_SIZE, "%s", name);
    return true;
}

// Mark the cache entry that holds `block` as differing from the file.
void mark_dirty(char* block) {
    int entry = block_entry(block);
    if (entry >= 0) block_cache[entry].dirty = 1;
}

// Create a temp file exclusively under the next free name, as temp_number and temp_name;
// its untranslated read-write handle, or -1. The numbers wrap round after 0xFFFF, skipping
// 0 (no temp file yet), names that exist and numbers a cut buffer still names.
int create_next_temp() {
    for (int tried = 0; tried < 0xFFFF; ++tried) {
        if (++temp_number == 0) ++temp_number;
        if (temp_id_in_use(temp_number)) continue;
        build_temp_name(temp_name, sizeof temp_name, temp_number);
        int fd = file_create_exclusive(temp_name, false);
        if (fd >= 0) return fd;
        // Anything at the name, a dangling link too, is skipped; another failure means the
        // directory is unusable.
        if (fd != FILE_NAME_TAKEN) break;
    }
    return -1;
}

// The temp file of a new text; the handle of its creation is the one the editor keeps.
void create_temp_file() {
    temp_fd = create_next_temp();
    if (temp_fd < 0) fatal_exit("Can't create temp file... Does directory \"%s\" exist?", opt_directory);
}

// Write the block map and an empty name block as blocks 0 and 1 of the new temp file.
void write_headers() {
    char empty[BLOCK_SIZE] = {};
    temp_written = true;
    if (file_write(temp_fd, block_map, BLOCK_SIZE) != BLOCK_SIZE ||
        file_write(temp_fd, empty, BLOCK_SIZE) != BLOCK_SIZE) {
        fatal_exit("Error writing headers to \"%s\"", temp_name);
    }
}

// Filter bytes just read into a block in place; returns how many remain.
int filter_bytes(char* data, int count) {
    // Without beautify only a NUL needs work; most blocks have none.
    if (!opt_beautify && !std::memchr(data, 0, static_cast<std::size_t>(count))) return count;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == 0) {
            c = 0x80;
            file_flags |= FILE_HAD_NULS;
        } else if (opt_beautify && c < 0x20 && c != '\t' && c != '\n' && c != '\f') {
            if (c == '\b') file_flags |= FILE_HAD_BACKSPACES;
            continue;
        }
        data[kept++] = static_cast<char>(c);
    }
    return kept;
}

// Up to count bytes of the file being loaded, through file_buffer; 0 at its end, -1 on error.
long buffered_read(int fd, char* out, std::size_t count) {
    if (buffer_taken == buffer_used) {
        long n = file_read(fd, file_buffer, sizeof file_buffer);
        if (n <= 0) return n;
        buffer_used = static_cast<std::size_t>(n);
        buffer_taken = 0;
    }
    std::size_t n = std::min(count, buffer_used - buffer_taken);
    std::memcpy(out, file_buffer + buffer_taken, n);
    buffer_taken += n;
    return static_cast<long>(n);
}

// Adds bytes to the file being written through file_buffer (null: writes out what is there);
// false when the file does not take them.
bool buffered_write(int fd, const char* data, std::size_t count) {
    if (data == nullptr || buffer_used + count > sizeof file_buffer) {
        if (buffer_used > 0 && file_write(fd, file_buffer, buffer_used) != static_cast<long>(buffer_used)) {
            buffer_used = 0;
            return false;
        }
        buffer_used = 0;
    }
    if (data == nullptr) return true;
    std::memcpy(file_buffer + buffer_used, data, count);
    buffer_used += count;
    return true;
}

// Set by read_text in UTF-8 mode when the text holds a byte that begins no character.
bool text_not_utf8;

// Fill logical blocks from 1 up with the file's text.
void read_text(int fd) {
    text_not_utf8 = false;
    buffer_used = buffer_taken = 0;
    line_count = 0;
    int b = 1, k = 0;
    char* block = block_get(b);
    for (;;) {
        // Fill the block before splitting it, so that a short read (dropped CRs, bytes
        // removed by beautify) never breaks a line that would have fitted.
        while (k < LOAD_LIMIT) {
            long n = buffered_read(fd, block + k, static_cast<std::size_t>(LOAD_LIMIT - k));
            if (n < 0) {
                file_close(fd);
                file_close(temp_fd);
                temp_fd = -1;
                file_delete(temp_name);
                fatal_exit("Error reading \"%s\"", orig_name);
            }
            if (n == 0) break;
            k += filter_bytes(block + k, static_cast<int>(n));
        }
        if (k == 0) break;
        std::memset(block + k, 0, static_cast<std::size_t>(BLOCK_SIZE - k));

        const char* last_newline = static_cast<const char*>(memrchr(block, '\n', static_cast<std::size_t>(k)));
        // A line too long for a block is broken at a character's start, never inside one.
        int split = last_newline ? static_cast<int>(last_newline - block) + 1 : k;
        if (!last_newline && k == LOAD_LIMIT) {
            int start = char_start(block, k, BREAK_AT);
            split = start > 0 ? start : BREAK_AT;
        }

        if (b >= LAST_FILLED) {
            fatal_exit("File too big.  Limit is approx %ld kbytes.", 2048L);
        }
        char* next = block_get(b + 1);
        std::memcpy(next, block + split, static_cast<std::size_t>(BLOCK_SIZE - split));
        std::memset(block + split, 0, static_cast<std::size_t>(BLOCK_SIZE - split));
        k -= split;

        if (block[split - 1] != '\n') {
            block[split] = '\n';
            file_flags |= FILE_ADDED_NEWLINES;
        }

        int length = static_cast<int>(strnlen(block, BLOCK_SIZE));
        if (opt_utf8 && !text_not_utf8 && !text_is_utf8(block, length)) text_not_utf8 = true;
        line_count += count_lines(block, length);
        if (line_count > MAX_TEXT_LINES) {
            fatal_exit("File too big.  Limit is %ld lines.", static_cast<long>(MAX_TEXT_LINES));
        }
        line_index[b] = line_count;
        mark_dirty(block);
        ++b;
        block = next;
        mark_dirty(block);
    }
}

// Make logical block 1 the single empty line of a new, unnamed or empty text.
void single_empty_line() {
    char* block = block_get(1);
    std::memset(block, 0, BLOCK_SIZE);
    block[0] = '\n';
    mark_dirty(block);
    line_index[1] = 1;
    line_count = 1;
}

// Run the modeline command found in one line, if any.
void run_line_modeline(const char* line) {
    for (const char* p = line; *p;) {
        const char* match = nullptr;
        for (const char* q = p; q[0] && q[1] && q[2]; ++q) {
            if ((q[0] == 'e' && q[1] == 'x' && q[2] == ':') || (q[0] == 'v' && q[1] == 'i' && q[2] == ':')) {
                match = q;
                break;
            }
        }
        if (!match) return;
        const char* start = match + 3;
        const char* last_colon = std::strrchr(line, ':');
        if (last_colon < start) {
            p = start;
            continue;
        }
        std::size_t length = static_cast<std::size_t>(last_colon - start);
        if (length >= 80 || length == 0) return;
        char command[80];
        std::memcpy(command, start, length);
        command[length] = 0;
        if (modeline_hook) modeline_hook(command);
        return;
    }
}

}  // namespace

void build_temp_name(char* out, std::size_t size, int number) {
    // The process id of the first call names every temp file of this editor.
    static const unsigned pid = static_cast<unsigned>(process_id());
    char file[32];
    std::snprintf(file, sizeof file, "mrk_%x.%x", pid, static_cast<unsigned>(number));
    if (opt_directory[0] == 0) {
        std::snprintf(out, size, "%s", file);
    } else {
        path_join(out, size, opt_directory, file);
    }
}

int load_file(const char* name) {
    ++change_count;
    redraw_all();
    orig_name[0] = 0;

    int fd = -1;
    FileIdentity identity;
    TextForm form;
    if (name && *name) {
        if (!set_name(orig_name, name)) {
            show_message("Can't open \"%s\"", name);
            return load_file(nullptr);
        }
        // Opening a FIFO or a device could wait for ever or read without end, so anything
        // that is not a regular file is turned away before it is read.
        fd = file_open(orig_name, OPEN_READ, false);
        if (fd < 0 && report_not_regular(orig_name)) return load_file(nullptr);
        if (fd < 0 && file_exists(orig_name)) {
            show_message("Can't open \"%s\"", orig_name);
            return load_file(nullptr);
        }
        if (fd >= 0) {
            identity = file_identity_of(fd);
            if (!identity.exists) {
                fatal_exit("Can't stat \"%s\"", orig_name);
            }
            if (!file_text_form(fd, &form)) {
                file_close(fd);
                fatal_exit("Error reading \"%s\"", orig_name);
            }
            file_set_text(fd, form.dos);
            if (form.dos && form.control_z) file_flags |= FILE_HAD_CONTROL_Z;
            if (!file_is_writable(orig_name)) file_flags |= FILE_READONLY;
        }
    }
    opt_crlf = form.dos;
    orig_identity = identity;

    // With the readonly option even a new file is not written without "!".
    if (opt_readonly) file_flags |= FILE_READONLY;
    create_temp_file();
    write_headers();
    garbage();
    line_index[0] = 0;
    for (int i = 1; i < MAX_BLOCKS; ++i) line_index[i] = LINE_INFINITY;
    // Marks name positions in the text that was abandoned: none of them carries over.
    for (Mark& m : marks) m = 0;

    if (fd < 0) {
        opt_newfile = 1;
        block_map[0] = 0;
        single_empty_line();
        if (orig_name[0]) {
            show_message("\"%s\" [NEW FILE]  1 line, 1 char", orig_name);
        } else {
            show_message("\"[NO FILE]\"  1 line, 1 char");
        }
    } else {
        opt_newfile = 0;
        read_text(fd);
        if (line_count == 0) single_empty_line();
        // The count is of the bytes the file holds, whatever reading made of them.
        long chars = static_cast<long>(identity.size);
        // The text is kept as it is; the status says so, so that the user may set noutf8.
        bool readonly = file_flags & FILE_READONLY;
        const char* tags = text_not_utf8 ? (readonly ? "[READONLY] [not UTF-8]" : "[not UTF-8]")
                                         : (readonly ? "[READONLY]" : "");
        show_message("\"%s\" %s %ld line%s, %ld char%s", orig_name, tags, static_cast<long>(line_count),
                     line_count == 1 ? "" : "s", chars, chars == 1 ? "" : "s");
    }

    cursor = make_mark(1, 0);
    if (fd >= 0) file_close(fd);

    if (file_flags & FILE_HAD_NULS) show_message("This file contained NULs.  They've been changed to \\x80 chars");
    if (file_flags & FILE_ADDED_NEWLINES) show_message("Newline characters have been inserted to break up long lines");
    if (file_flags & FILE_HAD_BACKSPACES) show_message("Backspace characters deleted due to ':set beautify'");

    write_name_block(orig_name);
    if (exfile_hook) exfile_hook();

    unsigned char was_safer = opt_safer;
    opt_safer = 1;
    if (line_count > 10) {
        run_modelines(1, 5);
        run_modelines(line_count - 4, line_count);
    } else {
        run_modelines(1, line_count);
    }
    opt_safer = was_safer;

    block_sync();
    // Until the first change writes it, the header still maps no text; writing it now lets
    // the recover program find the loaded text if the editor is killed before that change.
    if (temp_fd >= 0 && file_seek(temp_fd, 0, 0) == 0) {
        file_write(temp_fd, block_map, BLOCK_SIZE);
        temp_written = true;
    }
    return 0;
}

namespace {

// Opens name to add text at its end, in the form that file has: a DOS file gets CR LF lines,
// written over its closing Ctrl-Z (which then closes the file again); a file without a line
// yet gets the form of the crlf option; any other file, plain lines.
int open_for_append(TextWriter& w, const char* name) {
    w.crlf = opt_crlf;
    w.control_z = opt_controlz;
    int fd = file_open(name, OPEN_READWRITE, false);
    if (fd < 0) {
        if (file_error() == FILE_ERROR_NOT_REGULAR) return -1;
        // A missing file is created; one that cannot be read back (write-only, append-only)
        // is appended to plainly.
        return file_open(name, OPEN_APPEND, w.crlf);
    }
    TextForm form;
    if (file_text_form(fd, &form) && form.newline) {
        w.crlf = form.dos;
        w.control_z = opt_controlz || (form.dos && form.control_z);
    }
    bool over_control_z = form.dos && form.control_z;
    if (file_seek(fd, over_control_z ? -1 : 0, 2) < 0) {
        file_close(fd);
        return -1;
    }
    file_set_text(fd, w.crlf);
    return fd;
}

// The temp file's header names the current text until restore_header, so that a preserve
// while the file is written over keeps the text being written.
void swap_in_current_header(TextWriter& w) {
    if (temp_fd < 0) return;
    static_assert(sizeof w.old_header == BLOCK_SIZE);
    if (!read_block_at(temp_fd, 0, reinterpret_cast<char*>(w.old_header))) return;
    block_sync();
    if (file_write_at(temp_fd, block_map, BLOCK_SIZE, 0) != BLOCK_SIZE) return;
    file_sync(temp_fd);
    temp_written = true;
    w.header_swapped = true;
}

// Puts back the header of the last change, which undo reads.
void restore_header(TextWriter& w) {
    if (!w.header_swapped || temp_fd < 0) return;
    w.header_swapped = false;
    if (file_write_at(temp_fd, w.old_header, BLOCK_SIZE, 0) != BLOCK_SIZE) {
        show_message("Trouble writing header to tmp file");
        preserve_and_exit(0);
    }
    temp_written = true;
}

// Someone else changed (or made) the file since it was loaded or last written here.
bool changed_on_disk(const char* name) {
    if (file_flags & FILE_NOT_EDITED) return false;
    FileIdentity now = file_identity(name);
    return now.exists && !(now == orig_identity);
}

}  // namespace

int begin_text_write(TextWriter& w, const char* name, bool append) {
    w.append = append;
    if (append) {
        w.fd = open_for_append(w, name);
        return w.fd;
    }
    w.crlf = opt_crlf;
    w.control_z = opt_controlz || (opt_crlf && (file_flags & FILE_HAD_CONTROL_Z));
    w.fd = file_replace_begin(name, w.crlf, &w.replacement);
    if (w.fd < 0) return -1;
    replacing = &w.replacement;
    if (w.replacement.in_place) swap_in_current_header(w);
    return w.fd;
}

bool finish_text_write(TextWriter& w, const char* name) {
    bool ok = true;
    if (w.control_z) ok = file_write(w.fd, &CONTROL_Z, 1) == 1;
    FileIdentity written;
    if (w.append) {
        written = file_identity_of(w.fd);
        ok = file_close(w.fd) == 0 && ok;
    } else if (ok) {
        ok = file_replace_commit(&w.replacement, &written) == 0;
    } else {
        file_replace_abort(&w.replacement);
    }
    w.fd = -1;
    replacing = nullptr;
    restore_header(w);
    if (ok && std::strcmp(name, orig_name) == 0) orig_identity = written;
    return ok;
}

void abandon_text_write(TextWriter& w) {
    if (w.append) file_close(w.fd);
    else file_replace_abort(&w.replacement);
    w.fd = -1;
    replacing = nullptr;
    restore_header(w);
}

int save_file(const char* name, int force) {
    if (!name || !*name) name = orig_name;
    if (!*name) {
        show_message("Don't know a name for this file -- NOT WRITTEN");
        return 0;
    }

    bool append = name[0] == '>' && name[1] == '>';
    if (append) {
        name += 2;
        while (*name == ' ' || *name == '\t') ++name;
    }
    bool own_name = std::strcmp(name, orig_name) == 0;
    if (own_name && (file_flags & FILE_READONLY) && !force) {
        show_message("\"%s\" [READONLY] -- NOT WRITTEN", name);
        return 0;
    }
    if (append && !file_exists(name)) {
        show_message("Can't write to \"%s\" -- NOT WRITTEN", name);
        return 0;
    }
    if (!append && own_name && !force && changed_on_disk(name)) {
        show_message("File changed since it was read - Use :w! to overwrite");
        return 0;
    }
    if (!append && !own_name && file_exists(name) && !force && !opt_writeany) {
        show_message("File already exists - Use :w! to overwrite");
        return 0;
    }
    TextWriter w;
    if (begin_text_write(w, name, append) < 0) {
        if (!report_not_regular(name)) show_message("Can't write to \"%s\" -- NOT WRITTEN", name);
        return 0;
    }

    long chars = 0;
    bool ok = true;
    buffer_used = 0;
    for (int b = 1; ok && b < MAX_BLOCKS && line_index[b] != LINE_INFINITY; ++b) {
        const char* block = block_get(b);
        if (block[0] == 0) break;
        std::size_t length = strnlen(block, BLOCK_SIZE);
        ok = buffered_write(w.fd, block, length);
        chars += static_cast<long>(length);
    }
    ok = ok && buffered_write(w.fd, nullptr, 0);
    if (ok) {
        ok = finish_text_write(w, name);
    } else {
        abandon_text_write(w);
    }
    if (!ok) {
        show_message("Trouble writing to \"%s\"", name);
        if (own_name) file_flags |= FILE_MODIFIED;
        return 0;
    }

    file_flags &= static_cast<std::uint16_t>(~FILE_MODIFIED);
    text_changed = 0;
    if (own_name) {
        exit_status = static_cast<std::int16_t>(exit_status & ~1);
        file_flags &= static_cast<std::uint16_t>(~FILE_NOT_EDITED);
    } else {
        if (name != prev_orig_name) set_name(prev_orig_name, name);
    }
    // The bytes the file received: a CR for each line in CR LF form, and the Ctrl-Z.
    if (w.crlf) chars += line_count;
    if (w.control_z) chars += 1;
    show_message("Wrote \"%s\"  %ld lines, %ld characters", name, static_cast<long>(line_count), chars);
    return 1;
}

int discard_file(int force) {
    if (temp_fd < 0) return 1;
    if (!force && (file_flags & FILE_MODIFIED)) return opt_autowrite ? save_and_discard(0) : 0;
    close_temp();
    std::memcpy(prev_orig_name, orig_name, NAME_SIZE);
    prev_line = mark_line(cursor);
    orig_name[0] = 0;
    block_reset();
    line_count = 0;
    file_flags = 0;
    return 1;
}

int save_and_discard(int force) {
    if ((file_flags & FILE_MODIFIED) && !save_file(nullptr, 0) && !force) return 0;
    discard_file(1);
    return 1;
}

void write_name_block(const char* name) {
    static_assert(sizeof u_line_text >= BLOCK_SIZE);
    u_line_number = 0;
    char* block = u_line_text;
    std::memset(block, 0, BLOCK_SIZE);
    if (!name) {
        block[1] = 0x7f;
    } else if (is_absolute_path(name)) {
        std::snprintf(block, BLOCK_SIZE, "%s", name);
    } else {
        char directory[BLOCK_SIZE];
        if (!current_directory(directory, sizeof directory)) directory[0] = 0;
        path_join(block, BLOCK_SIZE, directory, *name ? name : "foo");
    }
    if (name && opt_crlf) {
        const char* form = file_flags & FILE_HAD_CONTROL_Z ? FORM_CRLF_CONTROL_Z : FORM_CRLF;
        std::size_t at = std::strlen(block) + 1;
        if (at + std::strlen(form) < BLOCK_SIZE) std::memcpy(block + at, form, std::strlen(form));
    }
    if (temp_fd < 0) return;
    temp_written = true;
    if (file_seek(temp_fd, BLOCK_SIZE, 0) != BLOCK_SIZE || file_write(temp_fd, block, BLOCK_SIZE) != BLOCK_SIZE) {
        fatal_exit("Error stuffing name \"%s\" into temp file", block);
    }
}

void run_modelines(std::int32_t first, std::int32_t last) {
    if (!opt_modelines) return;
    if (first < 1) first = 1;
    for (std::int32_t n = first; n <= last && n <= line_count; ++n) {
        char line[BLOCK_SIZE];
        std::snprintf(line, sizeof line, "%s", fetch_line(n));
        run_line_modeline(line);
    }
}

bool restore_temp_file() {
    if (temp_fd < 0) return false;
    if (file_is_handle_of(temp_name, temp_fd)) return true;
    // The same name when it is free, else a new number (the cut buffers that hold blocks of
    // this file follow it there).
    int old_number = temp_number;
    int fd = file_create_exclusive(temp_name, false);
    if (fd < 0) fd = create_next_temp();
    if (fd < 0) {
        temp_number = static_cast<std::uint16_t>(old_number);
        build_temp_name(temp_name, sizeof temp_name, old_number);
        return false;
    }
    char block[BLOCK_SIZE];
    long n = 0, offset = 0;
    while ((n = file_read_at(temp_fd, block, sizeof block, offset)) > 0 &&
           file_write_at(fd, block, static_cast<std::size_t>(n), offset) == n) {
        offset += n;
    }
    if (n != 0) {
        file_close(fd);
        file_delete(temp_name);
        temp_number = static_cast<std::uint16_t>(old_number);
        build_temp_name(temp_name, sizeof temp_name, old_number);
        return false;
    }
    for (CutBuffer& buffer : cut_buffers)
        if (buffer.nblocks > 0 && buffer.temp_id == old_number) buffer.temp_id = temp_number;
    file_close(temp_fd);
    temp_fd = fd;
    temp_written = true;
    return true;
}

void reopen_temp() {
    if (temp_fd < 0) return;
    // Open the new handle before closing the old one, so that a failed open keeps the text.
    int fd = file_open(temp_name, OPEN_READWRITE, false);
    if (fd < 0) {
        file_sync(temp_fd);
        return;
    }
    file_close(temp_fd);
    temp_fd = fd;
}

bool report_not_regular(const char* name) {
    if (file_error() != FILE_ERROR_NOT_REGULAR) return false;
    show_message("\"%s\" is not a regular file", name);
    return true;
}

long write_lines(int fd, Mark from, Mark to) {
    std::int32_t first = mark_line(from), last = mark_line(to);
    if (first < 1) first = 1;
    if (last > line_count) last = line_count;
    // Through file_buffer, as save_file writes: a call for many lines, not for each.
    buffer_used = 0;
    bool ok = true;
    for (std::int32_t n = first; ok && n <= last; ++n) {
        const char* line = fetch_line(n);
        ok = buffered_write(fd, line, std::strlen(line)) && buffered_write(fd, "\n", 1);
    }
    if (!ok || !buffered_write(fd, nullptr, 0)) {
        show_message("Write failed");
        return -1;
    }
    return last >= first ? last - first + 1 : 0;
}

}  // namespace morak
