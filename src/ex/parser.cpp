// The ex command line: the ex-mode loop, the command-line parser and the address grammar.
#include "ex/parser.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ex/errlist.h"
#include "ex/file_cmds.h"
#include "ex/line_cmds.h"
#include "ex/table.h"
#include "extern/extern.h"
#include "options/options.h"
#include "platform/platform.h"
#include "regex/search.h"
#include "screen/message.h"
#include "screen/redraw.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "store/files.h"
#include "store/modify.h"
#include "term/term.h"

namespace morak {

bool argument_lead_typed = false;

namespace {

constexpr int EX_LINE_SIZE = 150;  // bytes of a line typed at the ex prompt

bool is_letter(int c) { return is_upper(c) || is_lower(c); }

// A decimal number, saturated at the last line a Mark can hold so that huge numbers cannot wrap.
char* read_number(char* p, std::int32_t& n) {
    n = 0;
    while (*p >= '0' && *p <= '9') {
        if (n <= MAX_LINES) n = n * 10 + (*p - '0');
        p++;
    }
    if (n > MAX_LINES) n = MAX_LINES;
    return p;
}

// Appends text to the expansion at out[used], keeping the final NUL in bounds.
bool append_text(char* out, std::size_t& used, const char* text) {
    std::size_t n = std::strlen(text);
    if (used + n >= BLOCK_SIZE) return false;
    std::memcpy(out + used, text, n);
    used += n;
    out[used] = '\0';
    return true;
}

// A file name as a file argument holds it: a blank inside it as 0xFF, as in the file list,
// so that it stays one name for the wildcard program, args and the one-name check.
std::string name_in_list(const char* name) {
    std::string out = name;
    for (char& c : out) {
        if (c == ' ') c = '\xFF';
    }
    return out;
}

// The file-name expansion of an argument into scratch_block. `external` is set when the
// argument is a command line for an external program; lead_typed is set when the first
// byte of the result is one the user typed. Returns false after a message.
bool expand_file_argument(const ExCommand& entry, char* argument, bool external, bool& lead_typed) {
    char* out = scratch_block;
    std::size_t used = 0;
    out[0] = '\0';
    lead_typed = false;
    // The argument of "!", make and cc is a shell command line too.
    const bool shell = external || entry.code == CODE_BANG || entry.code == CODE_MAKE || entry.code == CODE_CC;
    if (*argument == '\0') {
        // The default name (cc's) comes from outside: in a shell command line it is quoted,
        // so that blanks or ";" in it cannot change the command.
        if (!(entry.flags & EXF_NO_DEFAULT_FILE) && orig_name[0]) {
            append_text(out, used, (shell ? shell_quoted(orig_name) : name_in_list(orig_name)).c_str());
        }
        return true;
    }
    lead_typed = *argument != '%' && *argument != '#' && !(argument[0] == '\\' && argument[1] == '@');
    bool replaced = false, patterns = false, fits = true;
    for (char* p = argument; *p && fits; p++) {
        char one[2] = {*p, '\0'};
        if (*p == '#' || *p == '%') {
            const char* name = *p == '#' ? prev_orig_name : orig_name;
            if (!name[0]) {
                if (*p == '#') show_message("No filename to substitute for #");
                else show_message("No filename to substitute for %%");
                return false;
            }
            // A name put into a shell command line is one word there, whatever it holds and
            // whatever quotes it lands in.
            fits = append_text(out, used, (shell ? shell_word_at(out, name) : name_in_list(name)).c_str());
            replaced = true;
        } else if (*p == '\\' && (p[1] == '\\' || p[1] == '%' || p[1] == '#')) {
            one[0] = *++p;
            fits = append_text(out, used, one);
        } else if (*p == '\\' && p[1] == '@') {
            const char* word = word_at_cursor(cursor);
            fits = append_text(out, used, word ? word : "@");
            p++;
        } else {
            if (*p == '*' || *p == '?') patterns = true;
            fits = append_text(out, used, one);
        }
    }
    if (!fits) {
        show_message("Argument too long");
        return false;
    }
    if (external || entry.code == CODE_BANG) {
        if (opt_safer) {
            show_message("unsafe to run external program");
            return false;
        }
        if (replaced) {
            if (edit_mode != EX_MODE) out_char('\n');
            put_text(out);
            out_char('\n');
            line_output_done();
        }
    }
    // Patterns in a shell command line are the shell's: the names it finds are never read
    // again as shell text, as the wildcard program's output would be.
    if (shell) return true;
    if (patterns) {
        if (opt_safer) {
            show_message("wildcard expansion is unsafe");
            return false;
        }
        if (out[0] != '>') {
            const char* expanded = expand_file_patterns(out);
            if (expanded != out) std::snprintf(out, BLOCK_SIZE, "%s", expanded);
            // A pattern in the first word may have given the first name.
            for (const char* q = argument; *q && !is_blank(*q); q++) {
                if (*q == '*' || *q == '?') lead_typed = false;
            }
        }
    }
    return true;
}

// The flag checks of a command; false after the message.
bool check_command(const ExCommand& entry, std::uint16_t flags, Mark from, Mark to,
                   const char* argument, int bang) {
    const char* name = entry.name;
    if (!(flags & EXF_STARTUP_OK) && line_count < 1) {
        show_message("Can't use the \"%s\" command in a %s file", name, "morak.rc");
        return false;
    }
    if (!(flags & (EXF_ZERO_OK | EXF_STARTUP_OK)) && from == 0) {
        show_message("Can't use address 0 with \"%s\" command.", name);
        return false;
    }
    if (!(flags & EXF_ADDR) && line_count >= 1 && from != cursor) {
        show_message("Can't use address with \"%s\" command.", name);
        return false;
    }
    if (!(flags & EXF_RANGE) && line_count >= 1 && to != from) {
        show_message("Can't use a range with \"%s\" command.", name);
        return false;
    }
    if (!(flags & EXF_ARGS) && *argument) {
        show_message("Extra characters after \"%s\" command.", name);
        return false;
    }
    if ((flags & EXF_ONE_WORD) && !(entry.code == CODE_READ && bang)) {
        const char* p = argument;
        if ((flags & EXF_PLUS_CMD) && *p == '+') {
            while (*p && !is_blank(*p)) p++;
            while (*p && is_blank(*p)) p++;
        }
        for (; *p; p++) {
            if (is_blank(*p)) {
                show_message("Too many %s to \"%s\" command.",
                             (flags & EXF_FILES) ? "filenames" : "arguments", name);
                return false;
            }
        }
    }
    return true;
}

}  // namespace

char* skip_blanks(char* p) {
    while (*p && is_blank(*p)) p++;
    return p;
}

void ex_loop() {
    text_changed = 0;
    std::int32_t last_printed = mark_line(cursor);
    while (edit_mode == EX_MODE) {
        char line[EX_LINE_SIZE];
        int length = read_ex_line(opt_prompt ? ':' : 0, line, sizeof line);
        if (length < 0) return;
        // Part of the line was refused: a shortened command (a cut "g/re/d") must not run.
        // Off a terminal nothing of the typed line was shown, so no line break ends it.
        if (ex_line_overflow) {
            if (!batch_mode) out_char('\n');
            show_message("Line too long");
            continue;
        }
        if (length == 0) {
            std::snprintf(line, sizeof line, ".+1");
            if (!batch_mode) out_char('\r');
            clear_eol();
        } else if (!batch_mode) {
            out_char('\n');
        }
        flush_output();
        int result = run_ex_command(line, '\\');
        // The outer loop deals with an interrupt before the next command is read.
        if (stop_requested()) return;
        if (!text_changed && mark_line(cursor) == last_printed) continue;
        text_changed = 0;
        last_printed = mark_line(cursor);
        if (opt_autoprint && edit_mode == EX_MODE && result) {
            char empty[1] = "";
            cmd_print(cursor, cursor, CODE_PRINT, 0, empty);
        }
    }
}

int run_ex_command(char* text, char quote) {
    u_line_number = 0;
    int result = 0;
    char* p = text;
    while (*p == ':') p++;
    while (p) {
        // An interrupted command stops the commands after it on the line.
        if (stop_requested()) return result;
        Mark from = 0, to = 0;
        p = skip_blanks(p);  // blanks before the command do not count as an address
        char* start = p;
        if (line_count >= 1) {
            if (*p == '%') {
                from = make_mark(1, 0);
                to = make_mark(line_count, 0);
                p++;
            } else if (*p == '0') {
                p++;
                if (*p == '\0') from = to = make_mark(1, 0);
            } else {
                from = cursor;
                p = parse_address(p, from);
                to = from;
                if (from != 0 && *p == ',') {
                    p++;
                    to = cursor;
                    p = parse_address(p, to);
                }
                if (to == 0) return 0;
                if (from > to) {
                    show_message("first address exceeds the second");
                    return 0;
                }
            }
        }
        bool typed = p != start;
        p = skip_blanks(p);

        if (*p == '\0' && from == to) {
            if (to == 0) return 0;
            cursor = to;
            result = 1;  // a moved cursor is shown by the ex loop, as a command's result is
            break;
        }

        char* name = p;
        int length = 0;
        if (is_letter(*p)) {
            while (is_letter(name[length])) length++;
        } else if (*p) {
            length = 1;
        }
        const ExCommand* entry = lookup_ex_command(name, length);
        if (!entry) {
            show_message("Unknown command \"%.*s\"", length, name);
            return 0;
        }
        std::uint16_t flags = entry->flags;
        if ((flags & EXF_UNSAFE) && opt_safer) {
            show_message("command \"%.*s\" is unsafe", length, name);
            return 0;
        }

        int entry_length = static_cast<int>(std::strlen(entry->name));
        int step = length < entry_length ? length : entry_length;

        // read and write with "!cmd" hand the whole rest of the line to the program.
        bool external = false;
        if (entry->code == CODE_READ || entry->code == CODE_WRITE) {
            char* q = name + step;
            if ((flags & EXF_BANG) && *q == '!') q++;
            q = skip_blanks(q);
            if (*q == '!') {
                external = true;
                flags = static_cast<std::uint16_t>((flags | EXF_NO_BAR) & ~EXF_ONE_WORD);
            }
        }

        char* rest = nullptr;
        if (!(flags & EXF_NO_BAR)) {
            char* in = name;
            char* out = name;
            while (*in && *in != '|') {
                if (*in == quote && in[1] == '|') in++;
                *out++ = *in++;
            }
            if (*in == '|') rest = in + 1;
            *out = '\0';
        }

        p = name + step;
        int bang = 0;
        if ((flags & EXF_BANG) && *p == '!') {
            p++;
            bang = 1;
        }
        char* argument = skip_blanks(p);

        bool lead_typed = true;
        if (flags & EXF_FILES) {
            if (!expand_file_argument(*entry, argument, external, lead_typed)) return 0;
            argument = scratch_block;
        }
        if (!check_command(*entry, flags, from, to, argument, bang)) return 0;
        // A blank inside a name is 0xFF in file arguments; a command that takes one name
        // gets the name itself.
        if ((flags & (EXF_FILES | EXF_ONE_WORD)) == (EXF_FILES | EXF_ONE_WORD)) {
            for (char* q = argument; *q; q++) {
                if (*q == '\xFF') *q = ' ';
            }
        }

        if (!typed) {
            if (visible_mark && (flags & (EXF_ADDR | EXF_RANGE))) {
                from = cursor < visible_mark ? cursor : visible_mark;
                to = cursor < visible_mark ? visible_mark : cursor;
            } else if (flags & EXF_ALL_DEFAULT) {
                from = make_mark(1, 0);
                to = make_mark(line_count, 0);
            } else if (flags & EXF_NONE_DEFAULT) {
                from = to = 0;
            }
        }
        if ((flags & EXF_NEW_LINE) && edit_mode != EX_MODE && !ex_output_started) {
            out_char('\n');
            line_output_done();
        }

        std::uint32_t before = change_count;
        argument_lead_typed = lead_typed;
        entry->handler(from, to, entry->code, bang, argument);
        argument_lead_typed = false;
        if (visible_mark && change_count != before && rest) {
            show_message("Skipping \"%s\" after visible mark lost", rest);
            break;
        }
        if (flags & EXF_AUTOPRINT) result = 1;
        p = rest;
    }
    visible_mark = 0;
    return result;
}

char* parse_address(char* p, Mark& mark) {
    do {
        if (*p == ';') p++;
        p = skip_blanks(p);
        if (*p == '.') {
            mark = cursor;
            p++;
        } else if (*p == '$') {
            mark = make_mark(line_count, 0);
            p++;
        } else if (*p >= '0' && *p <= '9') {
            std::int32_t n;
            p = read_number(p, n);
            mark = make_mark(n, 0);  // out of range is reported below, after any offset
        } else if (*p == '\'') {
            int c = static_cast<unsigned char>(p[1]);
            p += c ? 2 : 1;
            mark = move_to_mark(mark, 0, c);
        } else if (*p == '/' || *p == '?') {
            char* after = find_pattern_end(p);
            std::int32_t line = mark_line(mark);
            if (line < 1 || line > line_count) {
                mark = 0;
            } else {
                mark = make_mark(line, 0);
                if (*p == '/') {
                    fetch_current(line);
                    if (current_length) mark += current_length - 1;
                    mark = search_forward(mark, p);
                } else {
                    mark = search_backward(mark, p);
                }
            }
            p = after;
        }
        if (mark == 0) {
            ring_bell();
            return p;
        }
        if (*p == '+' || *p == '-') {
            int sign = *p++;
            std::int32_t n;
            p = read_number(p, n);
            if (n == 0) n = 1;
            mark = move_lines(mark, n, sign, 0);
        }
    } while (*p == ';' || *p == '+' || *p == '-');
    if (mark_line(mark) < 1 || mark_line(mark) > line_count) {
        show_message("Invalid line number -- must be from 1 to %ld", static_cast<long>(line_count));
        mark = 0;
    }
    return p;
}

}  // namespace morak
