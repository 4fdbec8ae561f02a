// Substitute (with its repeat forms & and ~) and global/vglobal: the commands that act on the
// lines a pattern matches, each one undoable change.
#include "ex/subst.h"

#include <cstdio>
#include <cstring>

#include "ex/parser.h"
#include "options/options.h"
#include "platform/platform.h"
#include "regex/regex.h"
#include "regex/replace.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "store/modify.h"
#include "store/undo.h"
#include "term/term.h"

namespace morak {

int global_running = 0;

namespace {

constexpr int GLOBAL_COMMAND_SIZE = 100;  // a global's command text: 99 bytes and the NUL

int subst_confirm = 0;  // c: ask before each substitution; kept between substitutes
int subst_global = 0;   // g: every match on a line, not just the first
int subst_print = 0;    // p: print each changed line

// Shows the characters of line from `from` up to `to`.
void write_bytes(const char* line, const char* from, const char* to) {
    int length = static_cast<int>(std::strlen(line));
    for (int i = static_cast<int>(from - line); i < to - line; i += char_len_at(line, length, i))
        put_char_at(line, length, i, 0, SHOW_RAW_CONTROLS);
}

// Shows the source line with the match in standout and reads the answer; true for "y".
bool confirm_match(const char* line, const char* start, const char* end) {
    write_bytes(line, line, start);
    standout_on();
    write_bytes(line, start, end);
    standout_off();
    put_text(end);
    out_char('\n');
    line_output_done();
    return get_key(KEY_CTX_RAW) == 'y';
}

enum class LineResult { BUILT, TOO_LONG, FAILED };  // FAILED: the replacement reported an error

// Builds the substituted form of one line in scratch_block (without its newline) and counts
// the substitutions made.
LineResult substitute_line(CompiledPattern* pattern, const char* replacement, const char* source,
                           long& substitutions) {
    char* out = scratch_block;
    int used = 0;
    const int room = BLOCK_SIZE - 1;  // the newline and the NUL stay in bounds
    auto copy = [&](const char* from, const char* to) {
        int n = static_cast<int>(to - from);
        if (used + n >= room) return false;
        copy_bytes(out + used, from, static_cast<std::size_t>(n));
        used += n;
        return true;
    };
    const char* s = source;
    for (;;) {
        const char* start = pattern->group_start[0];
        const char* end = pattern->group_end[0];
        if (subst_confirm && !confirm_match(source, start, end)) {
            if (!copy(s, end)) return LineResult::TOO_LONG;
        } else {
            substitutions++;
            if (!copy(s, start)) return LineResult::TOO_LONG;
            int n = re_substitute(pattern, replacement, out + used, room - used);
            if (n == RE_SUBST_OVERFLOW) return LineResult::TOO_LONG;
            if (n < 0) return LineResult::FAILED;
            used += n;
        }
        s = end;
        if (pattern->min_length == 0 || start == end) {
            if (!*s) break;
            // One more character, so that an empty match cannot repeat at the same place.
            int offset = static_cast<int>(s - source);
            int bytes = char_len_at(source, offset + static_cast<int>(std::strlen(s)), offset);
            if (!copy(s, s + bytes)) return LineResult::TOO_LONG;
            s += bytes;
        }
        if (!subst_global || !re_match(pattern, s, 0, source)) break;
    }
    if (!copy(s, s + std::strlen(s))) return LineResult::TOO_LONG;
    out[used] = '\0';
    return LineResult::BUILT;
}

}  // namespace

void cmd_substitute(Mark from, Mark to, int code, int bang, char* argument) {
    report_count = -1;
    if (code == CODE_SUBSTITUTE && !*argument) code = CODE_SUBST_REPEAT;
    PatternPtr pattern;
    const char* replacement;
    if (code == CODE_SUBST_REPEAT) {
        pattern = re_compile("");
        replacement = opt_magic ? "~" : "\\~";
        if (bang) subst_confirm = subst_print = 0;
    } else {
        char delimiter = argument[0];
        char* text = find_pattern_end(argument);
        pattern = re_compile(argument + 1);
        replacement = text;
        while (*text && *text != delimiter) {
            if (*text == '\\' && text[1]) text++;
            text++;
        }
        if (*text) *text++ = '\0';
        if (!opt_edcompatible) subst_confirm = subst_global = subst_print = 0;
        for (; *text; text++) {
            if (*text == 'c') {
                subst_confirm = !subst_confirm;
            } else if (*text == 'g') {
                subst_global = !subst_global;
            } else if (*text == 'p') {
                subst_print = !subst_print;
            } else if (*text != ' ' && *text != '\t') {
                show_message("Subst options are p, c, and g -- not %c", *text);
                return;
            }
        }
    }
    if (!pattern) return;
    if ((subst_confirm || subst_print) && edit_mode == VISUAL_MODE) {
        out_char('\n');
        line_output_done();
    }

    long substitutions = 0;
    std::int32_t matched = 0;
    bool too_long = false, failed = false;
    std::int32_t last = mark_line(to);
    char source[BLOCK_SIZE];
    begin_change(0);
    for (std::int32_t n = mark_line(from); n <= last && n <= line_count && !stop_requested(); n++) {
        // Copied: fetch_line's text lasts only until the next fetch, which confirming may do.
        const char* text = fetch_line(n);
        std::size_t length = std::strlen(text);
        if (length >= sizeof source) length = sizeof source - 1;
        copy_bytes(source, text, length);
        source[length] = '\0';
        if (!re_match(pattern.get(), source, 1)) continue;
        matched++;
        long made = 0;
        LineResult built = substitute_line(pattern.get(), replacement, source, made);
        if (built == LineResult::FAILED) {
            failed = true;
            break;
        }
        if (built == LineResult::TOO_LONG) {
            too_long = true;
            continue;
        }
        substitutions += made;
        std::int32_t before = line_count;
        // The line's own newline stays: replacing only its text keeps a one-line text whole.
        change_text(make_mark(n, 0), make_mark(n, static_cast<int>(length)), scratch_block);
        std::int32_t added = line_count - before;
        n += added;
        last += added;
        if (subst_print) {
            put_text(scratch_block);
            out_char('\n');
            line_output_done();
        }
        cursor = make_mark(n, 0);
    }
    end_change();
    pattern.reset();
    if (too_long) show_message("Can't substitute -- the resulting line would be too long");
    if (failed) {
        report_count = -1;  // the replacement reported its error; a global stops here
        return;
    }
    if (global_running) {
        report_count = matched;
        report_label = "changed";
        return;
    }
    if (substitutions == 0) {
        if (!too_long && !stop_requested()) show_message("Substitution failed");
    } else if (matched >= opt_report.value) {
        show_message("%ld substitutions on %ld lines", substitutions, static_cast<long>(matched));
    }
    report_count = 0;
}

void cmd_global(Mark from, Mark to, int code, int bang, char* argument) {
    if (global_running) {
        show_message("Can't nest global commands.");
        report_count = -1;
        return;
    }
    bool inverted = bang || code == CODE_VGLOBAL;
    if (!*argument) {
        show_message("Usage: %c /regular expression/ command", inverted ? 'v' : 'g');
        return;
    }
    char* command = find_pattern_end(argument);
    std::size_t command_length = std::strlen(command);
    if (command_length >= GLOBAL_COMMAND_SIZE) {
        show_message("Global command is too long");
        return;
    }
    PatternPtr pattern = re_compile(argument + 1);
    if (!pattern) return;
    global_running = 1;
    begin_change(0);
    std::int32_t distance = line_count - mark_line(from);
    std::int32_t left = mark_line(to) - mark_line(from) + 1;
    long total = 0;
    while (left > 0 && line_count - distance >= 1 && total >= 0 && !stop_requested()) {
        std::int32_t n = line_count - distance;
        bool matches = re_match(pattern.get(), fetch_line(n), 1) != 0;
        if (matches != inverted) {
            cursor = make_mark(n, 0);
            char copy[GLOBAL_COMMAND_SIZE];
            std::memcpy(copy, command, command_length + 1);
            report_count = 0;
            run_ex_command(copy, '\\');
            total += report_count;
        }
        distance--;
        left--;
    }
    end_change();
    global_running = 0;
    pattern.reset();
    report_count = static_cast<std::int32_t>(total);
}

}  // namespace morak
