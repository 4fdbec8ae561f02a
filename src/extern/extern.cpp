// External programs: the shell, commands whose output is captured in a temp file, filters
// that send lines out and read lines back, file-name pattern expansion and the home directory.
#include "extern/extern.h"

#include <cstdio>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "cut/cut.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/message.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "store/files.h"
#include "store/modify.h"
#include "store/undo.h"
#include "term/console.h"
#include "term/term.h"

namespace morak {

namespace {

constexpr int TEMP_PATH_SIZE = PATH_SIZE + 16;  // the directory, "/" and an eight-character name

char captured_name[TEMP_PATH_SIZE] = "";  // the "siXXXXXX" file between run_captured and end_captured
char input_name[TEMP_PATH_SIZE] = "";     // the "soXXXXXX" file while a filter runs
int  captured_status = -1;                // exit status of the captured command
std::string home;                         // the home directory once found
bool home_found = false;

// Screen output waiting in a buffer must reach the terminal before handle 1 is redirected.
void flush_all_output() {
    flush_output();
    con_flush();
    std::fflush(stdout);
}

// Single-quotes one name for the shell, so that the expansion program receives it as it
// was typed: the program does the matching itself, the shell only splits arguments.
void append_quoted(std::string& out, const char* begin, const char* end) {
    out += '\'';
    for (const char* p = begin; p < end; ++p) {
        if (*p == '\'') out += "'\\''";
        else out += *p;
    }
    out += '\'';
}

}  // namespace

std::string shell_quoted(const char* name) {
    std::string out;
    append_quoted(out, name, name + std::strlen(name));
    return out;
}

std::string shell_word_at(const char* line, const char* name) {
    // Find the quoting open at the end of line: a stack of levels, the innermost last; a
    // "$(" level counts the parentheses opened inside it.
    enum : char { BARE = 'b', SINGLE = '\'', DOUBLE = '"', PARENS = '(', BACKQUOTES = '`' };
    struct Level {
        char kind;
        int  depth;
    };
    std::vector<Level> levels{{BARE, 0}};
    bool escaped = false;  // the last byte is a backslash that escapes the next one
    for (const char* p = line; *p; ++p) {
        const char c = *p;
        const char kind = levels.back().kind;
        if (escaped) {
            escaped = false;
        } else if (kind == SINGLE) {
            if (c == '\'') levels.pop_back();
        } else if (c == '\\') {
            escaped = true;
        } else if (c == '$' && p[1] == '(') {
            levels.push_back({PARENS, 0});
            ++p;
        } else if (c == '`') {
            if (kind == BACKQUOTES) levels.pop_back();
            else levels.push_back({BACKQUOTES, 0});
        } else if (kind == DOUBLE) {
            if (c == '"') levels.pop_back();
        } else if (c == '\'' || c == '"') {
            levels.push_back({c, 0});
        } else if (kind == PARENS && c == '(') {
            levels.back().depth++;
        } else if (kind == PARENS && c == ')') {
            if (levels.back().depth-- == 0) levels.pop_back();
        }
    }

    bool plain = *name != '\0';
    for (const char* p = name; *p && plain; ++p)
        plain = std::isalnum(static_cast<unsigned char>(*p)) || std::strchr("_./+,:=-", *p);
    std::string word = plain ? std::string(name) : shell_quoted(name);
    // Inside typed quotes, close them around the quoted name and open them again.
    const char kind = levels.back().kind;
    if (!plain && (kind == SINGLE || kind == DOUBLE)) word = kind + word + kind;
    bool in_backquotes = false;
    for (const Level& level : levels) in_backquotes = in_backquotes || level.kind == BACKQUOTES;
    if (in_backquotes) {
        // The shell takes one backslash away before "\\", "`" and "$" between backquotes.
        std::string escaped_word;
        for (char c : word) {
            if (c == '\\' || c == '`' || c == '$') escaped_word += '\\';
            escaped_word += c;
        }
        word = escaped_word;
    }
    // A backslash left at the end would escape the name's first byte: it becomes a plain
    // backslash instead.
    if (escaped) word = (in_backquotes ? "\\\\\\" : "\\") + word;
    return word;
}

int create_temp_file(const char* template_name, char* name, int size, bool text) {
    std::string base = template_name;
    std::size_t xs = base.find("XXXXXX");
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Six random characters: nobody can plant a file at the name beforehand.
        unsigned value = random_value();
        std::string unique = base;
        if (xs != std::string::npos) {
            for (int k = 5; k >= 0; --k) {
                unique[xs + k] = "abcdefghijklmnopqrstuvwxyz0123456789"[value % 36];
                value /= 36;
            }
        }
        if (size <= 0 || !path_join(name, static_cast<std::size_t>(size), opt_directory, unique.c_str())) break;
        int fd = file_create_exclusive(name, text);
        if (fd >= 0) return fd;
        if (fd != FILE_NAME_TAKEN) break;  // not a name clash: the directory is unusable
    }
    // No path goes back: the caller deletes what it is given, and a clash names a file
    // that is not ours.
    if (size > 0) name[0] = '\0';
    show_message("Can't create temp file... Does directory \"%s\" exist?", opt_directory);
    return -1;
}

int run_shell_command(const char* command) {
    flush_all_output();
    return run_program(opt_shell, command);
}

int run_captured(const char* command, int input_fd) {
    // The created handle is read-write and text-mode: the command writes through it and
    // the caller reads the output back from it.
    int fd = create_temp_file("siXXXXXX", captured_name, sizeof captured_name, true);
    if (fd < 0) {  // create_temp_file has emptied captured_name
        if (input_fd > 0) file_close(input_fd);
        return -1;
    }
    flush_all_output();
    int kept_in = dup_handle(0);
    int kept_out = dup_handle(1);
    if (input_fd > 0) {
        dup2_handle(input_fd, 0);
        file_close(input_fd);
    }
    dup2_handle(fd, 1);
    captured_status = run_shell_command(command);
    dup2_handle(kept_in, 0);
    dup2_handle(kept_out, 1);
    file_close(kept_in);
    file_close(kept_out);
    file_seek(fd, 0, 0);
    return fd;
}

int end_captured(int fd) {
    file_close(fd);
    if (captured_name[0]) file_delete(captured_name);
    captured_name[0] = '\0';
    return captured_status;
}

int filter_text(Mark from, Mark to, const char* command, int read_back) {
    remove_filter_files();  // those of a filter that an interrupt cut short
    input_name[0] = captured_name[0] = '\0';
    long lines_out = 0;
    int input_fd = 0;
    if (to != 0) {
        // The lines go out through the handle of the creation, with plain newlines, and the
        // program reads them through the same handle from the start.
        input_fd = create_temp_file("soXXXXXX", input_name, sizeof input_name, false);
        if (input_fd < 0) return -1;
        if (write_lines(input_fd, from, to) < 0) {  // a short input would replace the lines
            file_close(input_fd);
            file_delete(input_name);
            input_name[0] = '\0';
            return -1;
        }
        lines_out = mark_line(to) - mark_line(from) + 1;
        file_seek(input_fd, 0, 0);
    }
    int out_fd = run_captured(command, input_fd);
    if (out_fd < 0) {
        if (input_name[0]) file_delete(input_name);
        input_name[0] = '\0';
        return -1;
    }

    char block[SCRATCH_SIZE];
    long lines_back = 0;
    if (read_back) {
        begin_change(0);
        from = line_start(from);
        std::int32_t first = mark_line(to != 0 ? to : from) + 1;
        LineFeed back(first);
        long n;
        while ((n = file_read(out_fd, block, SCRATCH_SIZE - 1)) > 0) back.take(block, n);
        lines_back = back.finish() - first;
        if (to != 0) {
            Mark end = make_mark(mark_line(to) + 1, 0);
            cut_text(from, end);
            delete_text(from, end);
        }
        end_change();
        if (back.broke) show_message("Newline characters have been inserted to break up long lines");
    } else {
        long n;
        while ((n = file_read(out_fd, block, SCRATCH_SIZE - 1)) > 0) {
            for (long k = 0; k < n; ++k) out_char(static_cast<unsigned char>(block[k]));
            flush_output();
        }
    }

    if (lines_out >= opt_report.value || lines_back >= opt_report.value) {
        if (lines_out > 0 && lines_back > 0) {
            show_message("%ld lines out, %ld lines back", lines_out, lines_back);
        } else if (lines_out > 0) {
            show_message("%ld lines written to filter", lines_out);
        } else {
            show_message("%ld lines read from filter", lines_back);
        }
    }
    report_count = 0;
    end_captured(out_fd);
    if (input_name[0]) file_delete(input_name);
    input_name[0] = '\0';
    return 0;
}

void remove_filter_files() {
    if (captured_name[0]) file_delete(captured_name);
    if (input_name[0]) file_delete(input_name);
}

const char* expand_file_patterns(const char* names) {
    bool in_scratch = names == scratch_block;
    std::string given = names;
    std::string command = "wildcard";
    for (const char* p = given.c_str(); *p;) {
        while (*p == ' ' || *p == '\t') ++p;
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t') ++p;
        if (p > start) {
            command += ' ';
            append_quoted(command, start, p);
        }
    }

    bool ok = false;
    int fd = run_captured(command.c_str(), 0);
    if (fd >= 0) {
        long total = 0, n = 0;
        while (total < SCRATCH_SIZE &&
               (n = file_read(fd, scratch_block + total, SCRATCH_SIZE - total)) > 0) {
            total += n;
        }
        bool at_end = n == 0;
        int status = end_captured(fd);
        if (status == 0 && at_end && total >= 1 && total <= SCRATCH_SIZE - 1) {
            scratch_block[total - 1] = '\0';
            ok = true;
        }
    }
    if (ok) return scratch_block;
    if (in_scratch) {
        std::snprintf(scratch_block, sizeof scratch_block, "%s", given.c_str());
        return scratch_block;
    }
    return names;
}

const char* home_directory(char* program_path) {
    if (home_found) return home.c_str();
    // Built with constructors rather than assigned from a char pointer: GCC 12 reports a
    // false overlap in the inlined assignment (-Wrestrict) of an optimised build.
    if (const char* value = env_get("HOME")) {
        home = std::string(value);
    } else if (program_path != nullptr) {
        char* cut = nullptr;
        for (char* p = program_path; *p; ++p) {
            if (*p == '/' || *p == '\\') cut = p;
        }
        if (cut != nullptr) {
            *cut = '\0';
            home = std::string(program_path, static_cast<std::size_t>(cut - program_path));
        } else {
            home = std::string(".");
        }
    } else {
        return nullptr;
    }
    home_found = true;
    return home.c_str();
}

}  // namespace morak
