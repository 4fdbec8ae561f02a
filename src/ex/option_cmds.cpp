// The option commands: set and its listing, mkexrc's set lines, the environment's start-up
// values, and the conditions.
#include "ex/option_cmds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ex/parser.h"
#include "ex/table.h"
#include "platform/platform.h"
#include "screen/message.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "store/files.h"
#include "store/lines.h"
#include "term/term.h"
#include "term/termcap.h"

namespace morak {

// Options are set, listed, saved and tested here, all through option_table entries whose type says
// how the value pointer is read. A set argument is cut up in place by set_options and handed piece
// by piece to set_one, which checks permissions before a value is stored. A change through set_one
// marks the entry OPT_SET, and the short listing and save_options pick entries by that mark.
// Conditions turn each operand into text with eval_operand; cmd_if compares the texts and leaves
// the outcome in condition_flag, which cmd_then reads later. init_options must come first, because
// it settles the terminal, screen size and window limits.
std::int16_t condition_flag = 0;  // result of the last if / and / or

namespace {

// What a leading "no" or "neg" did to a name given without a value.
enum Negation { NEG_NONE, NEG_NO, NEG_TOGGLE };

bool is_space(char c) { return c == ' ' || c == '\t'; }

// A decimal number: leading blanks and one sign skipped, digits up to the first other
// character, 0 when there are none; clamped to the range of long.
long read_decimal(const char* text) {
    while (is_space(*text)) ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    long n = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Once n has nine digits the rest are read past but not added, so 12345678901 gives
        // 123456789. The largest result, 999999999, fits even a 32-bit long.
        if (n < 100000000L) n = n * 10 + (*text - '0');
    }
    return negative ? -n : n;
}

// Copy src into out (room bytes with the NUL), cut where it does not fit.
void copy_bounded(char* out, std::size_t room, const char* src, std::size_t length) {
    if (room == 0) return;
    // One byte is kept for the NUL: with room 4, a source of 4 bytes is cut to 3.
    if (length >= room) length = room - 1;
    std::memcpy(out, src, length);
    out[length] = 0;
}

void copy_string(char* out, std::size_t room, const char* src) {
    copy_bounded(out, room, src, std::strlen(src));
}

// Copy an environment value into a string option when it fits; a longer value would be cut
// to a different name, so the default stays.
void copy_env_option(char* option, std::size_t capacity, const char* value) {
    if (value && std::strlen(value) < capacity) std::snprintf(option, capacity, "%s", value);
}

// A screen size from the environment, taken only when it is larger than least.
void size_from_env(const char* variable, long least, int& size) {
    const char* text = env_get(variable);
    if (!text) return;
    long n = read_decimal(text);
    // Text without digits reads as 0, which is not above either minimum in use, so the size found
    // earlier stays. The cap comes before the narrowing to int.
    if (n > least) size = static_cast<int>(std::min(n, 32767L));
}

// These three accessors do not check o.type, so callers switch on the type first; a wrong pairing
// would read the value's memory as something else.
bool option_is_on(const OptionEntry& o) { return *static_cast<unsigned char*>(o.value) != 0; }
NumberOption& number_of(const OptionEntry& o) { return *static_cast<NumberOption*>(o.value); }
char* string_of(const OptionEntry& o) { return static_cast<char*>(o.value); }

// The width show_options gives an entry.
int entry_width(const OptionEntry& o) {
    int width = static_cast<int>(std::strlen(o.name));
    switch (o.type) {
        case OPT_BOOLEAN: return width + (option_is_on(o) ? 0 : 2);
        case OPT_NUMBER:  return width + 4;
        // The 3 is for the equals sign and two quotes. A cut value takes at most 2 + 14 + 3 + 1 =
        // 20 bytes in print_entry, hence the limit; change both together.
        default:          return width + std::min(text_width(string_of(o)) + 3, 20);
    }
}

// Print one entry of show_options; returns the number of bytes printed.
int print_entry(const OptionEntry& o) {
    char text[64];
    switch (o.type) {
        case OPT_BOOLEAN:
            std::snprintf(text, sizeof text, "%s%s", option_is_on(o) ? "" : "no", o.name);
            break;
        case OPT_NUMBER:
            std::snprintf(text, sizeof text, "%s=%-3d", o.name, number_of(o).value);
            break;
        default: {
            const char* value = string_of(o);
            int length = static_cast<int>(std::strlen(value));
            // 17 bytes is the longest value shown whole; a longer one keeps at most 14 and gains
            // three dots, which is 17 again.
            if (length > 17) {
                // Cut at a character's start, so that no character is shown in part.
                std::snprintf(text, sizeof text, "%s=\"%.*s...\"", o.name,
                              char_start(value, length, 14), value);
            } else {
                std::snprintf(text, sizeof text, "%s=\"%s\"", o.name, value);
            }
        }
    }
    return put_text(text);
}

// Apply a value to an option that passed the permission checks.
void assign_value(OptionEntry& o, const char* name, const char* value) {
    switch (o.type) {
        case OPT_BOOLEAN:
            show_message("option \"[no]%s\" is boolean", name);
            break;
        case OPT_NUMBER: {
            NumberOption& number = number_of(o);
            long n = read_decimal(value);
            // read_decimal gives 0 both for "0" and for text such as "abc", so the first character
            // tells a real zero from a missing number.
            if (n == 0 && value[0] != '0') {
                show_message("option \"%s\" must have a numeric value", name);
            } else if (n < number.min || n > number.max) {
                show_message("option \"%s\" must have a value between %d and %d", name, number.min,
                             number.max);
            } else {
                // The range check has to come before this cast: with a maximum of 200, a value of
                // 300 is refused above, where the cast alone would have stored 44.
                number.value = static_cast<unsigned char>(n);
                o.flags |= OPT_SET;
            }
            break;
        }
        default:
            // The capacity counts the NUL, so a value of exactly that many bytes is refused rather
            // than cut.
            if (std::strlen(value) >= o.capacity) {
                show_message("option \"%s\" must be shorter than %d bytes", name, o.capacity);
            } else {
                std::snprintf(string_of(o), o.capacity, "%s", value);
                o.flags |= OPT_SET;
            }
    }
    if (o.flags & OPT_REDRAW) redraw_all();
}

// One "name", "noname", "negname" or "name=value" of a set argument.
void set_one(char* name, const char* value, Negation negation) {
    OptionEntry* o = find_option(name);
    if (!o) {
        // Before a temp file is open an unknown name is skipped without a word; afterwards it is
        // reported.
        if (temp_fd >= 0) show_message("invalid option name \"%s\"", name);
        return;
    }
    // The checks run in this order and the first that fails gives the message, so nothing is
    // stored unless all of them pass.
    if ((o->flags & OPT_UNSAFE) && opt_safer) {
        show_message("option \"%s\" is unsafe", name);
    } else if (!(o->flags & OPT_CAN_SET)) {
        show_message("option \"%s\" can't be altered", name);
    } else if ((o->flags & OPT_STARTUP_ONLY) && line_count >= 1) {
        show_message("option \"%s\" can only be set in a %s file", name, "morak.rc");
    } else if (value) {
        assign_value(*o, name, value);
    } else if (o->type == OPT_BOOLEAN) {
        unsigned char& byte = *static_cast<unsigned char*>(o->value);
        // A plain name gives 1 and a "no" name 0; a "neg" name flips the present value.
        byte = negation == NEG_NONE ? 1 : negation == NEG_NO ? 0 : !byte;
        o->flags |= OPT_SET;
        if (o->flags & OPT_DRIVER) choose_screen_driver();
        if (o->flags & OPT_REDRAW) redraw_all();
    } else {
        show_message("option \"%s\" must be given a value", name);
    }
}

// Write text to a script file; mkexrc reports a failed write itself from the file state.
void write_text(int fd, const char* text) { file_write(fd, text, std::strlen(text)); }

// The value of a string option as set reads it back: quotes and backslashes before
// non-word characters escaped, "|" quoted with Ctrl-V for the script runner.
void write_quoted_value(int fd, const char* value) {
    std::string quoted;
    for (const char* p = value; *p; ++p) {
        // This mirrors the reader in set_options, which drops a backslash only before a non-word
        // character. The value \\srv is written as \\\srv: the first pair reads back as one
        // backslash, and the one before "s" stays as it is.
        if (*p == '"' || (*p == '\\' && !is_word(p[1]))) quoted += '\\';
        if (*p == '|') quoted += '\x16';
        quoted += *p;
    }
    write_text(fd, quoted.c_str());
}

// The value of a terminal capability for a condition.
void capability_value(const char* code, char* out, std::size_t room) {
    char area[2048];
    char* position = area;
    if (const char* text = cap_string(code, &position, area + sizeof area)) {
        // The text may lie in area, which ends with this function, so it is copied out before
        // returning.
        copy_string(out, room, text);
    } else if (int n = cap_number(code); n >= 0) {
        std::snprintf(out, room, "%d", n);
    } else {
        copy_string(out, room, cap_flag(code) ? "True" : "False");
    }
}

bool ends_with(const char* text, const char* tail) {
    std::size_t n = std::strlen(text), m = std::strlen(tail);
    // The length test keeps the start pointer inside text. For "main.c" and ".c" the comparison
    // starts at offset 4; an empty tail matches every name.
    return m <= n && std::strcmp(text + n - m, tail) == 0;
}

}  // namespace

void init_options() {
    copy_env_option(opt_shell, sizeof opt_shell, env_get("COMSPEC"));
    terminal_utf8 = locale_is_utf8();
    opt_utf8 = terminal_utf8;

    const char* term = env_get("TERM");
    if (!term) term = "pcbios";
    std::snprintf(opt_term, sizeof opt_term, "%s", term);
    // Set before choose_screen_driver is called, and off in batch mode even when TERM is unset and
    // the default name was taken.
    opt_pcbios = !batch_mode && std::strcmp(term, "pcbios") == 0;
    choose_screen_driver();
    // A script's output is plain text: no console driver for it.
    if (batch_mode) find_option("pcbios")->flags &= static_cast<unsigned char>(~OPT_CAN_SET);

    // The recover program looks for temp files by the same rule, so a value that does not
    // fit is said, never dropped silently.
    const char* tmp = env_get("TMP");
    // TEMP is looked at only when TMP is unset; a TMP that is too long does not fall back to it.
    if (!tmp) tmp = env_get("TEMP");
    if (tmp && std::strlen(tmp) >= sizeof opt_directory) {
        show_message("option \"%s\" must be shorter than %d bytes", "directory", PATH_SIZE);
    } else {
        copy_env_option(opt_directory, sizeof opt_directory, tmp);
    }

    size_from_env("LINES", 4, screen_rows);
    size_from_env("COLUMNS", 30, screen_cols);

    set_screen_size(screen_rows, screen_cols);
    // Half a screen less one line: 24 rows give 11.
    opt_scroll.value  = static_cast<unsigned char>(screen_rows / 2 - 1);

    // A window value of 0 means no size has been chosen, so its limit and nearscroll follow the
    // real screen height, which must be known by now.
    if (opt_window.value == 0) {
        opt_window.max       = static_cast<unsigned char>(screen_rows);
        opt_nearscroll.value = static_cast<unsigned char>(screen_rows);
    }

    // With OPT_CAN_SET cleared, set_one refuses the option and save_options leaves it out.
    if (!has_visual_bell()) {
        find_option("flash")->flags &= static_cast<unsigned char>(~OPT_CAN_SET);
        opt_flash = 0;
    }
    build_char_classes(opt_flipcase);
}

void show_options(bool all) {
    const OptionEntry* shown[OPTION_COUNT];
    int n = 0;
    for (const OptionEntry* o = option_table; o->name; ++o) {
        if (all || (o->flags & OPT_SET)) shown[n++] = o;
    }
    if (n == 0) return;

    int width[OPTION_COUNT];
    for (int i = 0; i < n; ++i) width[i] = entry_width(*shown[i]);

    int rows = n;
    int column_width[5] = {0, 0, 0, 0, 0};
    // Tries the most columns first and keeps the first layout that fits. Entries run down the
    // columns, so i / try_rows is the column. Fewer columns than asked for may be used: 7 entries
    // at ncols 5 need 2 rows and fill only 4 columns.
    for (int ncols = std::min(n, 5); ncols > 1; --ncols) {
        int try_rows = (n + ncols - 1) / ncols;
        int widest[5] = {0, 0, 0, 0, 0};
        for (int i = 0; i < n; ++i) widest[i / try_rows] = std::max(widest[i / try_rows], width[i]);
        int used = (n + try_rows - 1) / try_rows;
        int total = 2 * (used - 1);
        for (int c = 0; c < used; ++c) total += widest[c];
        // Two blanks separate the columns, and on an 80-column screen the total may be at most 78.
        if (total < screen_cols - 1) {
            rows = try_rows;
            std::copy(widest, widest + 5, column_width);
            break;
        }
    }
    // Any layout of two or more columns has fewer rows than entries, so equality means the loop
    // found none and the single column still needs its width.
    if (rows == n) {
        for (int i = 0; i < n; ++i) column_width[0] = std::max(column_width[0], width[i]);
    }

    for (int r = 0; r < rows; ++r) {
        for (int i = r; i < n; i += rows) {
            int printed = print_entry(*shown[i]);
            if (i + rows <= n) {
                for (; printed < column_width[i / rows] + 2; ++printed) out_char(' ');
            }
        }
        out_char('\n');
        line_output_done();
    }
}

void set_options(char* text) {
    unsigned char was_crlf = opt_crlf;
    // Refreshed before parsing, so a window value in this argument is checked against the height
    // in force when the command began: 25 lines allow 24.
    opt_window.max = static_cast<unsigned char>(opt_lines.value - 1);

    char* p = text;
    while (*p) {
        while (is_space(*p)) ++p;
        if (!*p) break;
        char* name = p;
        while (*p && is_word(*p)) ++p;

        const char* value = nullptr;
        Negation negation = NEG_NONE;
        if (*p == '=') {
            *p++ = 0;
            char* out = p;
            value = out;
            bool quoting = false;
            // Quotes and escapes only shrink the text, so out never passes p and the value can be
            // rewritten in place. A blank ends the value unless it is quoted or escaped.
            while (*p && (quoting || !is_space(*p))) {
                if (*p == '"') {
                    quoting = !quoting;
                    ++p;
                } else if (*p == '\\' && p[1] && !is_word(p[1])) {
                    *out++ = p[1];
                    p += 2;
                } else {
                    *out++ = *p++;
                }
            }
            // Found before the NUL is written, because out may equal p. In "report=1 magic" the
            // NUL would replace the blank, and the loop would then stop without seeing "magic".
            char* rest = *p ? p + 1 : p;
            *out = 0;
            p = rest;
        } else {
            if (*p) *p++ = 0;
            // The name "novice" itself starts with "no" and must stay whole, while "nonovice" is
            // not equal to it and correctly becomes a negated "novice".
            if (std::strcmp(name, "novice") != 0 && std::strncmp(name, "no", 2) == 0) {
                name += 2;
                negation = NEG_NO;
            } else if (std::strncmp(name, "neg", 3) == 0) {
                name += 3;
                negation = NEG_TOGGLE;
            }
        }
        set_one(name, value, negation);
    }

    // Applied after the whole argument, so novice wins over a report value given beside it. The
    // flags are untouched, so these forced values are not marked as set.
    if (opt_novice) {
        opt_report.value = 1;
        opt_showmode     = 1;
        opt_magic        = 0;
    }
    if (opt_readonly) file_flags |= FILE_READONLY;
    // The name block tells the recover program the form the text is written in.
    if (opt_crlf != was_crlf && temp_fd >= 0) write_name_block(orig_name);
    build_char_classes(opt_flipcase);
    screen_rows = opt_lines.value;
    screen_cols = opt_columns.value;
}

void save_options(int fd) {
    char line[300];
    for (const OptionEntry* o = option_table; o->name; ++o) {
        // Saved only when set and settable, and not marked OPT_NOT_SAVED; one masked comparison
        // tests all three bits.
        if ((o->flags & (OPT_SET | OPT_CAN_SET | OPT_NOT_SAVED)) != (OPT_SET | OPT_CAN_SET)) continue;
        switch (o->type) {
            case OPT_BOOLEAN:
                std::snprintf(line, sizeof line, "set %s%s\n", option_is_on(*o) ? "" : "no", o->name);
                write_text(fd, line);
                break;
            case OPT_NUMBER:
                std::snprintf(line, sizeof line, "set %s=%-3d\n", o->name, number_of(*o).value);
                write_text(fd, line);
                break;
            default:
                // String values are written in pieces and bypass line, so their length is not
                // bound by its size.
                std::snprintf(line, sizeof line, "set %s=\"", o->name);
                write_text(fd, line);
                write_quoted_value(fd, string_of(*o));
                write_text(fd, "\"\n");
        }
    }
}

char* eval_operand(char* text, char* out, std::size_t room) {
    while (is_space(*text)) ++text;
    char* p = text;
    if (*p == '"') {
        char* start = ++p;
        while (*p && *p != '"') ++p;
        copy_bounded(out, room, start, static_cast<std::size_t>(p - start));
        if (*p) ++p;
    } else if (*p == '$') {
        char* start = ++p;
        while (*p && is_word(*p)) ++p;
        std::string variable(start, p);
        const char* value = env_get(variable.c_str());
        // An unset variable becomes the word that cmd_if treats as false, so a bare "$NAME" tests
        // whether it exists.
        if (!value) value = "False";
        copy_string(out, room, value);
    } else if (*p == '*') {
        // p stays on the star on purpose: cmd_if sees it in the returned text and picks the
        // file-name test. For "*.c" the operand is ".c".
        copy_string(out, room, p + 1);
    } else if (is_digit(*p)) {
        char* start = p;
        while (is_digit(*p)) ++p;
        copy_bounded(out, room, start, static_cast<std::size_t>(p - start));
    } else if (*p == ':') {
        char* start = ++p;
        while (*p && *p != ':') ++p;
        std::string code(start, p);
        if (*p) ++p;
        capability_value(code.c_str(), out, room);
    } else {
        char* start = p;
        while (*p && is_word(*p)) ++p;
        std::string word(start, p);
        const OptionEntry* o = find_option(word.c_str());
        bool inverted = false;
        // The full name is tried first, so an option that starts with "no" is found as itself. The
        // prefix is accepted only for a boolean.
        if (!o && word.compare(0, 2, "no") == 0) {
            o = find_option(word.c_str() + 2);
            if (o && o->type != OPT_BOOLEAN) o = nullptr;
            inverted = o != nullptr;
        }
        if (!o) {
            show_message("invalid option name \"%s\"", word.c_str());
            ring_bell();
            return nullptr;
        }
        switch (o->type) {
            case OPT_NUMBER: std::snprintf(out, room, "%d", number_of(*o).value); break;
            case OPT_STRING: copy_string(out, room, string_of(*o)); break;
            // The inequality flips the value for a "no" name: an option that is off, asked for
            // with "no", gives "True".
            default:         copy_string(out, room, option_is_on(*o) != inverted ? "True" : "False");
        }
    }
    while (is_space(*p)) ++p;
    return p;
}

void cmd_set(Mark, Mark, int, int, char* argument) {
    if (argument[0] == 0) {
        show_options(false);
    } else if (std::strcmp(argument, "all") == 0) {
        show_options(true);
    } else {
        set_options(argument);
        // Only the form that can alter options counts as a change; run_ex_command compares this
        // counter to decide whether a visible mark still holds for the commands after it.
        ++change_count;
    }
}

void cmd_if(Mark, Mark, int code, int, char* argument) {
    // The first value leaves at least one byte of scratch_block for the second.
    char* first = scratch_block;
    char* rest = eval_operand(argument, first, SCRATCH_SIZE - 1);
    if (!rest) return;

    std::size_t used = std::strlen(first) + 1;
    char* second = scratch_block + used;
    char op = 0, op_equal = 0;
    if (*rest && *rest != '*') {
        op = *rest++;
        if (*rest == '=') op_equal = *rest++;
        rest = eval_operand(rest, second, SCRATCH_SIZE - used);
        // A bad operand leaves before condition_flag is touched, so the earlier result stands.
        if (!rest) return;
    } else if (*rest == '*') {
        op = '*';
    }

    bool result = false;
    std::int16_t a = static_cast<std::int16_t>(read_decimal(first));
    // With no operator, or with the star, second was never filled, so it must not be read.
    std::int16_t b = op && op != '*' ? static_cast<std::int16_t>(read_decimal(second)) : 0;
    switch (op) {
        // A lone operand is true unless its text is exactly "False"; even "0" and an empty text
        // count as true.
        case 0:   result = std::strcmp(first, "False") != 0; break;
        case '*': result = ends_with(orig_name, first); break;
        // Equality compares text, not numbers: "08" and 8 differ here, though <= and >= would both
        // hold.
        case '=': result = std::strcmp(first, second) == 0; break;
        case '!': result = std::strcmp(first, second) != 0; break;
        case '<': result = op_equal ? a <= b : a < b; break;
        case '>': result = op_equal ? a >= b : a > b; break;
        default:  result = false;
    }

    // The operands have been evaluated whatever the earlier flag was; "and" and "or" only merge
    // the new result into it.
    if (code == CODE_AND) {
        condition_flag = condition_flag && result;
    } else if (code == CODE_OR) {
        condition_flag = condition_flag || result;
    } else {
        condition_flag = result;
    }
}

void cmd_then(Mark, Mark, int code, int, char* argument) {
    // The flag is read and not cleared, so then and else can both follow one if. A condition run
    // inside the then part replaces the flag, and a later else sees that newer result.
    bool run = code == CODE_ELSE ? !condition_flag : condition_flag != 0;
    if (run) run_ex_command(argument, '\\');
}

}  // namespace morak
