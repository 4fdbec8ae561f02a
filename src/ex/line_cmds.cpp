// Line-editing ex commands: each works on whole lines and makes one undoable change.
#include "ex/line_cmds.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cut/cut.h"
#include "ex/parser.h"
#include "extern/extern.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/message.h"
#include "screen/redraw.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "store/files.h"
#include "store/modify.h"
#include "store/undo.h"
#include "term/term.h"

namespace morak {

namespace {

// Carries out the ex commands that print, add, delete, join, shift, move, copy and read lines.
// Ranges arrive as marks and are mostly widened to whole lines, from the start of the first line
// to the start of the line after the last, with the end not included. Edits sit between
// begin_change and end_change, so that one undo takes them back together. Deleted, moved and
// copied lines pass through a cut buffer, which must be filled before the text is removed.
// cmd_append, cmd_join and cmd_read also share scratch_block as their work area, so its contents
// do not last from one command to the next.
constexpr int MAX_LINE = 2046;  // characters a line may hold: with its newline it fills a block

// Selects the cut buffer named by an argument (an optional double quote, then the name).
// False when the name is not one a cut can use; the cut itself reports it.
bool select_named_buffer(char* argument) {
    if (*argument == '"') argument++;
    // The cast keeps bytes above 127 positive. With no name given, no buffer is selected here and
    // the result is true.
    int name = static_cast<unsigned char>(*argument);
    if (name) select_cut_buffer(name);
    return !name || name == '.' || (name >= 'a' && name <= 'z') || (name >= 'A' && name <= 'Z');
}

// The cursor on a line of the text, or the last line when it fell past the end.
void keep_cursor_in_text() {
    std::int32_t last = line_count < 1 ? 1 : line_count;
    if (mark_line(cursor) > last) cursor = make_mark(last, 0);
    if (mark_line(cursor) < 1) cursor = make_mark(1, 0);
}

}  // namespace

void cmd_print(Mark from, Mark to, int code, int, char*) {
    // A terminal that does not wrap by itself needs the row breaks sent from here, and column then
    // tracks the position in the row.
    bool wrap_here = !terminal_wraps() && screen_cols > 0;
    int how = code == CODE_LIST ? SHOW_TAB_AS_CONTROL | SHOW_OCTAL : 0;
    for (std::int32_t n = mark_line(from); n <= mark_line(to) && !stop_requested(); n++) {
        const char* text = fetch_line(n);
        int length = static_cast<int>(std::strlen(text));
        int column = 0;
        if (code == CODE_NUMBER) {
            char number[24];
            std::snprintf(number, sizeof number, "%6ld  ", static_cast<long>(n));
            out_text(number);
            // The number takes six digits and two spaces, so the text, and the tabs in it, start
            // at column 8.
            column = 8;
        }
        // The step is a whole character, which may be two bytes, so a second byte is not shown on
        // its own.
        for (int i = 0; i < length; i += char_len_at(text, length, i)) {
            // A wide character does not fit in the last column: it starts the next row.
            if (wrap_here && column == screen_cols - 1 && wide_glyph_at(text, length, i)) {
                out_char('\n');
                column = 0;
            }
            column += put_char_at(text, length, i, column, how);
            if (wrap_here && column >= screen_cols) {
                out_char('\n');
                // A tab may run past the edge, and the excess is carried over: column 84 on an
                // 80-column screen becomes column 4 of the next row.
                column -= screen_cols;
            }
        }
        if (code == CODE_LIST) out_char('$');
        out_char('\n');
        line_output_done();
    }
    cursor = to;
}

void cmd_append(Mark from, Mark to, int code, int bang, char* argument) {
    // The bang flips the option itself, and nothing here flips it back afterwards.
    if (bang) opt_autoindent = !opt_autoindent;
    // For change, cmd_delete opens its own change inside this one. The outer pair is what joins
    // the deletion and the typed lines into one undo.
    begin_change(0);
    // Changing every line leaves the empty line an emptied text keeps; it is not typed text.
    bool whole_text = code == CODE_CHANGE && mark_line(from) <= 1 && mark_line(to) >= line_count;
    if (code == CODE_CHANGE) cmd_delete(from, to, code, 0, argument);
    std::int32_t at = mark_line(from) + (code == CODE_APPEND ? 1 : 0);
    std::int32_t added = 0;
    for (;;) {
        // One byte is kept for the newline that ends the line in the text.
        int length = read_ex_line(0, scratch_block, BLOCK_SIZE - 1);
        // The end of input finishes the text just as a line with a single "." does, and lines
        // already added are kept.
        if (length < 0) break;
        out_char('\n');
        if (std::strcmp(scratch_block, ".") == 0) break;
        // A line longer than a line of the text can be is refused whole, not cut.
        if (ex_line_overflow) {
            show_message("Line too long");
            continue;
        }
        std::size_t used = std::strlen(scratch_block);
        // The newline replaces the NUL and a new NUL follows; the byte held back from read_ex_line
        // makes room for this.
        scratch_block[used] = '\n';
        scratch_block[used + 1] = '\0';
        add_text(make_mark(at, 0), scratch_block);
        at++;
        added++;
    }
    // After three typed lines the text has four, the last being the leftover empty one, which is
    // removed. If nothing was typed, that empty line is the whole text and stays.
    if (whole_text && added && line_count == added + 1 && !*fetch_line(line_count)) {
        delete_text(make_mark(line_count, 0), make_mark(line_count + 1, 0));
    }
    end_change();
    if (added) cursor = make_mark(at - 1, 0);
    keep_cursor_in_text();
    redraw(0, 0);
}

void cmd_delete(Mark from, Mark to, int code, int, char* argument) {
    bool usable = select_named_buffer(argument);
    Mark start = line_start(from);
    Mark end = make_mark(mark_line(to) + 1, 0);
    // The cut comes before the name check, so that an unusable name gets its message. The return
    // below then prevents deleting lines that no buffer has kept.
    cut_text(start, end);
    if (code == CODE_YANK || !usable) return;
    Mark old = cursor;
    begin_change(0);
    delete_text(start, end);
    end_change();
    if (old >= end) {
        cursor = old - (end - start);
    } else if (old > start) {
        cursor = start;
    }
    keep_cursor_in_text();
}

void cmd_put(Mark from, Mark, int, int, char* argument) {
    select_named_buffer(argument);
    begin_change(0);
    Mark at = paste_text(from, 1, 0);
    end_change();
    // A zero mark means there is no new position to go to, so the cursor stays where it was.
    if (at) cursor = at;
    keep_cursor_in_text();
}

void cmd_join(Mark from, Mark to, int, int bang, char*) {
    std::int32_t first = mark_line(from), last = mark_line(to);
    if (first >= line_count) {
        show_message("Nothing to join with this line");
        return;
    }
    // A single address joins that line with the next one, which exists because of the check above.
    if (last == first) last++;
    // The new line is built up completely in scratch_block, so a join that turns out too long
    // returns with the text unchanged.
    char* out = scratch_block;
    const char* first_text = fetch_line(first);
    std::size_t length = std::strlen(first_text);
    std::memcpy(out, first_text, length + 1);
    for (std::int32_t n = first + 1; n <= last; n++) {
        const char* rest = fetch_line(n);
        while (*rest == ' ' || *rest == '\t') rest++;
        std::size_t rest_length = std::strlen(rest);
        // The 3 covers up to two blanks between the parts and the closing NUL.
        if (length + rest_length + 3 >= BLOCK_SIZE) {
            show_message("Can't join -- the resulting line would be too long");
            return;
        }
        if (!bang && length > 0) {
            char end = out[length - 1];
            int last = static_cast<int>(length) - 1;
            // The last byte may be the second half of a two-byte character and merely look like a
            // full stop or a blank. It counts as punctuation or a blank only if a character starts
            // at it.
            bool own_byte = char_start(out, last + 1, last) == last;
            if (own_byte && (end == '.' || end == '?' || end == '!')) {
                // A sentence end gets two blanks: "End." and "Next" give "End.  Next". Other text
                // gets one, unless it already ends in a blank.
                out[length++] = ' ';
                out[length++] = ' ';
            } else if (!own_byte || end != ' ') {
                out[length++] = ' ';
            }
        }
        std::memcpy(out + length, rest, rest_length);
        length += rest_length;
        out[length] = '\0';
    }
    int last_length = static_cast<int>(std::strlen(fetch_line(last)));
    begin_change(0);
    // The replaced range stops before the newline of the last line, so that newline ends the
    // joined line.
    change_text(make_mark(first, 0), make_mark(last, last_length), out);
    end_change();
    // The count is of lines taken in, so joining three lines reports 2.
    report_count = last - first;
    report_label = "joined";
}

void cmd_shift(Mark from, Mark to, int code, int bang, char* argument) {
    int count = 1;
    // Each further arrow adds one shift width: ">>>" arrives with ">>" as its argument and shifts
    // three times.
    for (const char* p = argument; *p == '<' || *p == '>'; p++) count++;
    long amount = count * opt_shiftwidth.value;
    // A tab stop of zero or less would break the division below, so 8 is used instead.
    long tabstop = opt_tabstop.value > 0 ? opt_tabstop.value : 8;
    bool too_long = false;
    begin_change(0);
    for (std::int32_t n = mark_line(from); n <= mark_line(to) && !stop_requested(); n++) {
        const char* text = fetch_line(n);
        if (!*text && !bang) continue;
        long column = 0;
        int blanks = 0;
        for (; text[blanks] == ' ' || text[blanks] == '\t'; blanks++) {
            // A tab goes to the next multiple of tabstop: a tab and two spaces reach column 10
            // when tabstop is 8.
            column = text[blanks] == '\t' ? (column / tabstop + 1) * tabstop : column + 1;
        }
        long wanted = code == CODE_SHIFT_RIGHT ? column + amount : column - amount;
        if (wanted < 0) wanted = 0;
        if (wanted == column) continue;
        // From column 10 with a shift of 4 to the right, 14 columns become one tab and six spaces
        // with autotab, or 14 spaces without it.
        long tabs = opt_autotab ? wanted / tabstop : 0;
        long spaces = wanted - tabs * tabstop;
        long rest = static_cast<long>(std::strlen(text)) - blanks;
        // This limit also keeps the indent within its array. A line that would grow too long is
        // left as it is, while the others are still shifted.
        if (tabs + spaces + rest > MAX_LINE) {
            too_long = true;
            continue;
        }
        char indent[BLOCK_SIZE];
        long used = 0;
        while (tabs-- > 0) indent[used++] = '\t';
        while (spaces-- > 0) indent[used++] = ' ';
        indent[used] = '\0';
        change_text(make_mark(n, 0), make_mark(n, blanks), indent);
    }
    end_change();
    if (too_long) show_message("Can't shift -- the resulting line would be too long");
    // The whole range is counted, including lines that were skipped or did not change.
    report_count = mark_line(to) - mark_line(from) + 1;
    report_label = code == CODE_SHIFT_RIGHT ? ">ed" : "<ed";
}

void cmd_move(Mark from, Mark to, int code, int, char* argument) {
    char* p = skip_blanks(argument);
    Mark destination = 0;
    bool valid = false;
    if (p[0] == '0' && *skip_blanks(p + 1) == '\0') {
        valid = true;  // line 0: before the first line
    } else if (*p) {
        destination = cursor;
        char* end = parse_address(p, destination);
        valid = destination != 0 && end != p && *skip_blanks(end) == '\0';
    }
    std::int32_t first = mark_line(from), last = mark_line(to);
    Mark source_start = make_mark(first, 0);
    Mark source_end = make_mark(last + 1, 0);
    Mark insert_at = make_mark(mark_line(destination) + 1, 0);
    // Lines cannot move into themselves: for 3,5 the destinations 2, 3 and 4 are refused.
    // Destination 5 is accepted and puts the lines back where they were. A copy may go anywhere.
    if (valid && code == CODE_MOVE && insert_at >= source_start && insert_at < source_end) {
        valid = false;
    }
    if (!valid) {
        show_message("invalid destination address");
        return;
    }
    Mark size = source_end - source_start;
    // The sum is made in 64 bits so that it cannot overflow before it is compared with the limit.
    if (code != CODE_MOVE && static_cast<std::int64_t>(line_count) + (last - first + 1) > MAX_TEXT_LINES) {
        show_message("Too many lines to copy");
        return;
    }
    begin_change(0);
    select_cut_buffer(0);
    // The buffer must be filled before the deletion, since paste_text takes the lines from it.
    cut_text(source_start, source_end);
    if (code == CODE_MOVE && first <= 1 && last >= line_count) {
        // The whole text after itself stays as it is; deleting it first would leave the
        // empty line an emptied text keeps.
        end_change();
        cursor = make_mark(line_count, 0);
        report_count = line_count;
        report_label = "moved";
        return;
    }
    if (code == CODE_MOVE) {
        delete_text(source_start, source_end);
        if (insert_at >= source_start) insert_at -= size;
    }
    paste_text(insert_at, 0, 0);
    end_change();
    cursor = insert_at + size - MARK_LINE;
    if (mark_line(cursor) < 1 || mark_line(cursor) > line_count) cursor = make_mark(line_count, 0);
    report_label = code == CODE_MOVE ? "moved" : "copied";
}

void cmd_undo(Mark, Mark, int, int, char*) {
    undo();
    // Undoing may leave fewer lines than the cursor's line number.
    keep_cursor_in_text();
}

void cmd_read(Mark from, Mark, int, int, char* argument) {
    if (*argument == '!' && argument_lead_typed) {  // a "!" from a file name is part of it
        filter_text(from, 0, argument + 1, 1);
        return;
    }
    // A FIFO or a device is turned away before anything is read from it.
    int fd = file_open(argument, OPEN_READ, false);
    if (fd < 0) {
        if (!report_not_regular(argument)) show_message("Can't open \"%s\"", argument);
        return;
    }
    if (!file_identity_of(fd).exists) {
        file_close(fd);
        show_message("Can't stat \"%s\"", argument);
        return;
    }
    // The file is read in the form its own bytes have, whatever the text's form is.
    TextForm form;
    if (!file_text_form(fd, &form)) {
        file_close(fd);
        show_message("Can't open \"%s\"", argument);
        return;
    }
    file_set_text(fd, form.dos);
    begin_change(0);
    std::int32_t first_line = mark_line(from) + 1;
    LineFeed feed(first_line);
    long got;
    while ((got = file_read(fd, scratch_block, sizeof scratch_block)) > 0) feed.take(scratch_block, got);
    // finish completes a last line without a newline and gives the line after the last one added,
    // so it has to run before the change is closed.
    std::int32_t after = feed.finish();
    if (feed.unended) show_message("Last line had no newline");
    file_close(fd);
    end_change();
    report_count = after - first_line;
    report_label = "read";
    if (edit_mode == EX_MODE) {
        cursor = make_mark(after - 1, 0);
    } else {
        cursor = make_mark(first_line, 0);
    }
    // An empty file adds nothing, so first_line may lie past the end of the text.
    keep_cursor_in_text();
    if (feed.broke) show_message("Newlines were added to break up long lines");
    if (feed.had_nuls) show_message("NULs were converted to 0x80");
}

void cmd_mark(Mark from, Mark, int, int, char* argument) {
    if (*argument == '"') argument++;
    // Exactly one lowercase letter is accepted, which keeps the index into marks between 0 and 25.
    // An empty argument fails the first comparison.
    if (argument[0] < 'a' || argument[0] > 'z' || argument[1]) {
        show_message("Invalid mark name");
        return;
    }
    marks[argument[0] - 'a'] = from;
}

}  // namespace morak
