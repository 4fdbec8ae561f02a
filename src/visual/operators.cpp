// Operators and the other visual commands: thin handlers that hand the work to the text
// store, the cut buffers, the ex command handlers or the screen.
#include "visual/operators.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cut/cut.h"
#include "ex/errlist.h"
#include "ex/file_cmds.h"
#include "ex/line_cmds.h"
#include "ex/parser.h"
#include "ex/subst.h"
#include "ex/tags.h"
#include "extern/extern.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/redraw.h"
#include "screen/row.h"
#include "store/chars.h"
#include "store/files.h"
#include "store/modify.h"
#include "store/undo.h"
#include "term/term.h"
#include "visual/input.h"
#include "visual/loop.h"
#include "visual/moves.h"

namespace morak {

char          filter_command[150];   // the command last typed after "!", for "."
// Holds the bytes of the character from its second byte on. The first byte is not kept here,
// because on a repeat it comes back to replace_chars as its argument c.
char          replace_second_byte[CHAR_KEYS_SIZE];  // after the first byte of r's last character
// Set to -1 when the typed text ended on another line or before its start, which makes a repeat
// refuse. 0 means nothing was typed, and a repeat then leaves the text alone.
std::int32_t  overtype_length;       // what the last R typed over, for "."
int           number_op_key;         // the key given to the last "#", for "."
// An index into MENU_TEXT that popup_menu sets to a likely next choice, for example pasting after
// a delete or a yank.
int           menu_item;             // the pop-up item highlighted first next time

namespace {

constexpr int KEYWORD_SIZE = 132;  // the keyword command's word: 131 characters and the NUL
constexpr int ESC = 0x1B;
constexpr int REPLACE_LIMIT = 2046;  // r writes no more than this, less the cursor's offset

// The pop-up menu: each item is 20 columns, its second character the key that chooses it.
constexpr int MENU_ITEMS = 11;
// The order must match MenuItem, since choose_menu_item returns an index into this table and
// popup_menu switches on it. The key search starts at MENU_DELETE, so the second letter of the ESC
// item chooses nothing.
constexpr const char* MENU_TEXT[MENU_ITEMS] = {
    "ESC cancel!         ",
    " d  delete (cut)    ",
    " y  yank (copy)     ",
    " p  paste after     ",
    " P  paste before    ",
    " >  more indented   ",
    " <  less indented   ",
    " =  reformat        ",
    " !  external filter ",
    " ZZ save & exit     ",
    " u  undo previous   ",
};
enum MenuItem {
    MENU_CANCEL, MENU_DELETE, MENU_YANK, MENU_PASTE_AFTER, MENU_PASTE_BEFORE, MENU_MORE_INDENT,
    MENU_LESS_INDENT, MENU_REFORMAT, MENU_FILTER, MENU_SAVE_EXIT, MENU_UNDO,
};

// The bytes of count characters from m, no further than the end of its line.
int bytes_on_line(Mark m, int count) {
    int bytes = char_bytes(m, count);
    // current_length describes the current line, so callers fetch m's line before they call. With
    // a line of 5 bytes and m at offset 3, a count that covers 4 bytes is cut to the 2 that are
    // left. At the line's end or past it the result is 0.
    int left = current_length - mark_offset(m);
    return bytes < left ? bytes : (left > 0 ? left : 0);
}

// The last line of a line-wise operator's region, as a Mark at its column 0.
Mark last_line_of(Mark start, Mark end) {
    std::int32_t last = mark_line(end);
    if (mark_offset(end) == 0 && end > start) last--;
    if (last < mark_line(start)) last = mark_line(start);
    if (last > line_count) last = line_count;
    return make_mark(last, 0);
}

// Input mode on the region from..to, undone as one change.
Mark input_as_change(Mark from, Mark to, int mode) {
    begin_change(0);
    Mark result = input_mode(from, to, mode, 0);
    end_change();
    return result;
}

// Runs an ex command handler on the cursor's line with an argument copied into a buffer the
// handler may change.
void run_ex_handler(void (*handler)(Mark, Mark, int, int, char*), int code, const char* argument) {
    char text[SCRATCH_SIZE];
    std::snprintf(text, sizeof text, "%s", argument);
    handler(cursor, cursor, code, 0, text);
}

}  // namespace

Mark op_delete(Mark start, Mark end) {
    // An empty or reversed region returns 0 before a change is begun, so the cut buffer keeps what
    // it has. Otherwise the text is cut first, while it is still there to be copied.
    if (start >= end) return 0;
    begin_change(0);
    cut_text(start, end);
    delete_text(start, end);
    end_change();
    return start;
}

Mark op_yank(Mark start, Mark end) {
    cut_text(start, end);
    return start;
}

Mark op_change(Mark start, Mark end) {
    // Whole lines leave one line to type into.
    if (mark_offset(start) == 0 && mark_offset(end) == 0 && start != end) {
        std::int32_t last = mark_line(end) - 1;
        if (last > line_count) last = line_count;
        fetch_current(last);
        end = make_mark(last, current_length);
    }
    return input_as_change(start, end, INPUT_INSERT);
}

namespace {

Mark shift_lines(Mark start, Mark end, int code) {
    // The handler takes a char* it may write to, so no argument is passed as an empty local array
    // and not as a string literal.
    char argument[1] = "";
    cmd_shift(start, last_line_of(start, end), code, 0, argument);
    return start;
}

}  // namespace

Mark op_shift_left(Mark start, Mark end) { return shift_lines(start, end, CODE_SHIFT_LEFT); }
Mark op_shift_right(Mark start, Mark end) { return shift_lines(start, end, CODE_SHIFT_RIGHT); }

Mark op_reformat(Mark start, Mark end) {
    if (opt_safer) {
        show_message("visual = command is unsafe");
        return 0;
    }
    filter_text(start, last_line_of(start, end), opt_equalprg, 1);
    redraw(0, 0);
    return start;
}

Mark op_filter(Mark start, Mark end) {
    if (opt_safer) {
        show_message("visual ! command is unsafe");
        return 0;
    }
    // A repeat skips the prompt and uses the stored command. A cancelled or empty line stores an
    // empty string, so a later "." filters nothing either, where keeping the older command would
    // make it run that one.
    if (!dot_repeat && read_ex_line('!', filter_command, sizeof filter_command) < 1) filter_command[0] = '\0';
    // Without a command (the line was cancelled) nothing is filtered: an empty command's
    // output would take the place of the lines.
    if (filter_command[0] != '\0' && !ex_line_overflow)
        filter_text(start, last_line_of(start, end), filter_command, 1);
    redraw(0, 0);
    return start;
}

Mark op_substitute(Mark start, Mark end) {
    char argument[1] = "";
    cmd_substitute(start, last_line_of(start, end), CODE_SUBST_REPEAT, 1, argument);
    // The cursor is read after the handler has run, unlike the shifts and filters, which go back
    // to the start of their region.
    return cursor;
}

namespace {

// Draws the arrow column of menu item i at its row ("-->" when arrow), and the item's text
// after it when whole.
void draw_menu_item(int left, int top, int i, bool arrow, bool whole) {
    move_to(left, top + i);
    popup_on();
    out_text(arrow ? "-->" : "   ");
    if (whole) out_text(MENU_TEXT[i]);
    popup_off();
}

// Shows the menu next to the cursor and reads keys until an item is chosen.
int choose_menu_item() {
    redraw(cursor, 0);
    // With 80 columns and the cursor in column 75, left starts as 64 and is pulled back to 55, so
    // the menu covers columns 55 to 77. The limit at 0 comes last, so a screen narrower than 25
    // columns starts the menu at its left edge.
    int left = cursor_col - 11;  // the menu is 23 columns wide, kept 2 from the right edge
    if (left > screen_cols - 25) left = screen_cols - 25;
    if (left < 0) left = 0;
    int last_text_row = screen_rows - 2;
    int top = 0;
    std::int32_t line = mark_line(cursor);
    if (line >= top_line && line <= top_line + last_text_row) {
        // The menu goes below the cursor's row when at least 12 text rows follow it, else above.
        // On 24 rows the last text row is 22: with the cursor on row 5 the menu fills rows 6 to
        // 16, with the cursor on row 15 it fills rows 4 to 14. On a short screen top is held at 0,
        // and the menu may then cover the cursor's row.
        top = last_text_row - cursor_row < 12 ? cursor_row - 11 : cursor_row + 1;
        if (top < 0) top = 0;
    }
    int item = menu_item;
    for (int i = 0; i < MENU_ITEMS; i++) draw_menu_item(left, top, i, i == item, true);
    // Column left + 4 is the item's key letter: three columns of arrow, then the second character
    // of the text.
    move_to(left + 4, top + item);
    for (;;) {
        int key = get_key(KEY_CTX_POPUP);
        // The arrow is wiped before the key is looked at, while item still names the row that
        // carries it. If the key chooses nothing, the arrow is drawn again below at the item that
        // is now current.
        draw_menu_item(left, top, item, false, false);
        if (key == '\\' || key == '\r') return item;
        if (key == ESC) return MENU_CANCEL;
        if (key == 'j' && item < MENU_ITEMS - 1) item++;
        else if (key == 'k' && item > 0) item--;
        // The keys j and k reach this search too, after moving item. No item has either as its
        // letter, so they fall through to the redrawing of the arrow.
        for (int i = MENU_DELETE; i < MENU_ITEMS; i++)
            if (key == MENU_TEXT[i][1]) return i;
        draw_menu_item(left, top, item, true, false);
        move_to(left + 4, top + item);
    }
}

}  // namespace

Mark popup_menu(Mark start, Mark end) {
    int chosen = choose_menu_item();
    // Cancelling, or leaving the save item with ESC, keeps this value, so the cursor stays where
    // it is.
    Mark result = cursor;
    switch (chosen) {
    case MENU_CANCEL:
        menu_item = MENU_CANCEL;
        break;
    case MENU_DELETE:
        result = op_delete(start, end);
        menu_item = MENU_PASTE_AFTER;
        break;
    case MENU_YANK:
        result = op_yank(start, end);
        menu_item = MENU_PASTE_AFTER;
        break;
    case MENU_PASTE_AFTER:
        result = paste_text(end, 0, 1);
        menu_item = MENU_PASTE_AFTER;
        break;
    case MENU_PASTE_BEFORE:
        result = paste_text(start, 0, 1);
        menu_item = MENU_PASTE_BEFORE;
        break;
    case MENU_MORE_INDENT:
        result = op_shift_right(start, end);
        menu_item = MENU_MORE_INDENT;
        break;
    case MENU_LESS_INDENT:
        result = op_shift_left(start, end);
        menu_item = MENU_LESS_INDENT;
        break;
    case MENU_REFORMAT:
        result = op_reformat(start, end);
        menu_item = MENU_REFORMAT;
        break;
    case MENU_FILTER:
        result = op_filter(start, end);
        menu_item = MENU_CANCEL;
        break;
    case MENU_SAVE_EXIT:
        menu_item = MENU_PASTE_AFTER;
        // Saving needs a second key: Return, Z or a backslash confirms, ESC gives up, and other
        // keys are ignored. write_and_quit is handed 'Z' whichever key confirmed, because it
        // refuses any other argument. menu_item is already set, so both ways out leave the same
        // highlight.
        for (;;) {
            int key = get_key(KEY_CTX_RAW);
            if (key == ESC) break;
            if (key == '\r' || key == 'Z' || key == '\\') {
                result = write_and_quit(cursor, 1, 'Z');
                break;
            }
        }
        break;
    case MENU_UNDO:
        result = undo_change(cursor, 1, 'u', 0);
        menu_item = MENU_SAVE_EXIT;
        break;
    }
    // The menu was drawn over the text and has to be painted out, but not when the chosen command
    // has left visual mode.
    if (edit_mode == VISUAL_MODE) redraw(0, 0);
    return result;
}

Mark delete_chars(Mark from, std::int32_t count, int key, int) {
    int n = at_least_one(count);
    Mark start = from;
    if (key == 'X') start -= back_bytes(from, n);
    fetch_current(mark_line(start));
    // For X the start has already been moved back, so the distance to from is the number of bytes
    // to take; for the other key it is count characters, cut off at the line's end. When that
    // comes to nothing, 0 is returned before the cut buffer is touched or a change begun.
    int bytes = key == 'X' ? from - start : bytes_on_line(start, n);
    if (bytes <= 0) return 0;
    begin_change(0);
    cut_text(start, start + bytes);
    delete_text(start, start + bytes);
    end_change();
    return start;
}

Mark substitute_chars(Mark from, std::int32_t count, int, int) {
    fetch_current(mark_line(from));
    int bytes = bytes_on_line(from, at_least_one(count));
    return input_as_change(from, from + bytes, INPUT_INSERT);
}

Mark overtype(Mark from, std::int32_t, int, int) {
    if (!dot_repeat) {
        Mark result = input_as_change(from, from, INPUT_OVERTYPE);
        // A length can be repeated only inside one line, where the difference of two Marks is a
        // number of bytes.
        bool one_line = mark_line(input_typed_end) == mark_line(from) && input_typed_end >= from;
        overtype_length = one_line ? input_typed_end - from : -1;
        return result;
    }
    if (overtype_length < 0) {
        show_message("Can't repeat a multi-line overtype command");
        return 0;
    }
    if (overtype_length == 0) return from;
    fetch_current(mark_line(from));
    int offset = mark_offset(from);
    // A repeat replaces as many bytes as were typed over, but must not split a character. With a
    // length of 3 over two characters of two bytes each, the byte at distance 3 belongs to the
    // second character, so 4 bytes are replaced. Near the line's end the count shrinks to what is
    // left. The input then runs in insert mode, as the region itself removes the old text.
    int bytes = overtype_length;
    while (offset + bytes < current_length && byte_kind(current_text, offset + bytes) == 2) bytes++;
    if (bytes > current_length - offset) bytes = current_length - offset;
    return input_as_change(from, from + (bytes > 0 ? bytes : 0), INPUT_INSERT);
}

Mark replace_chars(Mark from, std::int32_t count, int c) {
    int n = at_least_one(count);
    std::int32_t line = mark_line(from);
    fetch_current(line);
    int offset = mark_offset(from);
    int bytes = bytes_on_line(from, n);
    char character[CHAR_KEYS_SIZE];
    int width;
    if (c == '\r') {
        // A Return puts one newline in place of all the counted characters: a count of 3 removes
        // three characters and splits the line once.
        width = 1;
        character[0] = '\n';
    } else if (dot_repeat) {
        character[0] = static_cast<char>(c);
        // On a repeat no keys are read: the width is worked out from the first byte, and the other
        // bytes come from those saved by the last typed r.
        width = std::min(typed_char_bytes(c), CHAR_KEYS_SIZE - 1);
        std::memcpy(character + 1, replace_second_byte, width - 1);
    } else {
        width = read_char_keys(c, 0, character);
        std::memcpy(replace_second_byte, character + 1, width - 1);
    }
    int copies = c == '\r' ? 1 : n;
    int room = REPLACE_LIMIT - offset;
    // At offset 2040 there is room for 6 bytes, so ten copies of a two-byte character are cut down
    // to 3. With no room for even one copy the command fails and the line is unchanged.
    if (copies * width > room) copies = room / width;
    if (copies <= 0) return 0;
    char replacement[SCRATCH_SIZE];
    for (int k = 0; k < copies; k++) std::memcpy(replacement + k * width, character, width);
    replacement[copies * width] = '\0';
    change_text(from, from + bytes, replacement);
    if (c == '\r') return make_mark(line + 1, 0);
    // The cursor goes to the first byte of the last copy: three copies of a two-byte character put
    // it 4 bytes after from.
    return from + (copies - 1) * width;
}

Mark toggle_case(Mark from, std::int32_t count, int, int) {
    int n = at_least_one(count);
    std::int32_t line = mark_line(from);
    fetch_current(line);
    char text[SCRATCH_SIZE];
    std::memcpy(text, current_text, current_length + 1);
    int length = current_length;
    int start = mark_offset(from), pos = start;
    // One character at a time: a letter changes case, a character without case stays.
    char flipped[SCRATCH_SIZE + CHAR_KEYS_SIZE];
    // used counts the bytes written and pos the bytes read. They are kept apart because a letter's
    // other case may take a different number of bytes.
    int used = 0;
    for (int k = 0; k < n && pos < length; k++) {
        int bytes = char_len_at(text, length, pos);
        if (used + bytes + 4 >= static_cast<int>(sizeof flipped)) break;  // its room: its bytes and 4
        used += change_case_at(text, length, pos, CASE_FLIP, flipped + used);
        pos += bytes;
    }
    flipped[used] = '\0';
    bool differs = used != pos - start || std::memcmp(flipped, text + start, used) != 0;
    // Text that comes out the same is not written back, so no change is made for it. The line's
    // new length is its old length less the bytes read plus the bytes written, and a line that
    // would grow too long is left as it was.
    if (differs && length - (pos - start) + used < SCRATCH_SIZE - 1)
        change_text(from, make_mark(line, pos), flipped);
    else
        used = pos - start;
    return make_mark(line, start + used);
}

Mark join_lines(Mark from, std::int32_t count, int, int) {
    std::int32_t line = mark_line(from);
    std::int32_t last = line + (count > 2 ? count : 2) - 1;
    if (last > line_count) last = line_count;
    fetch_current(line);
    // The length is taken before the join, since it is the offset where the first line's own text
    // ends and where the cursor is put afterwards.
    int join_point = current_length;
    std::int32_t lines_before = line_count;
    char argument[1] = "";
    cmd_join(make_mark(line, 0), make_mark(last, 0), CODE_JOIN, 0, argument);
    // The handler's result is judged by the number of lines: if none went away, as on the last
    // line of the text, the command counts as impossible.
    if (line_count == lines_before) return 0;
    return make_mark(line, join_point);
}

Mark put_cut(Mark from, std::int32_t count, int key, int) {
    int n = at_least_one(count);
    int name = cut_name;
    begin_change(0);
    Mark result = paste_text(from, key == 'p', 1);
    // The further copies come from the same buffer: a "." repeat walks the numbered
    // buffers once for the whole command, not once per copy.
    int used = name == 0 && dot_repeat ? last_cut_name : name;
    // Each further copy goes after the end of the one before, for P as well as for p, so the
    // copies follow one another in order. A failed paste gives 0 and ends the loop.
    for (int k = 1; k < n && result && !stop_requested(); k++) {
        select_cut_buffer(used);
        result = paste_text(result, 1, 1);
    }
    end_change();
    // A put that ends with a newline returns the end of its last line: its text lies on
    // the lines from the insertion point on, as a put across lines does.
    if (result && mark_line(result + 1) != mark_line(from)) {
        extra_move_flags |= KF_FIRST_NONBLANK;
        return key == 'p' ? line_start(from) + MARK_LINE : line_start(from);
    }
    return result;
}

Mark undo_change(Mark, std::int32_t, int, int) {
    if (undo()) redraw(0, 0);
    return cursor;
}

Mark restore_line(Mark from, std::int32_t, int, int) {
    std::int32_t line = mark_line(from);
    // Just the line whose text was saved can be restored; on any other line the command fails.
    if (line != u_line_number) return 0;
    char text[sizeof u_line_text + 1];
    std::snprintf(text, sizeof text, "%s\n", u_line_text);
    begin_change(0);
    // The region includes the line's newline, which is why one was added to the saved text and its
    // buffer is a byte larger.
    change_text(make_mark(line, 0), make_mark(line + 1, 0), text);
    end_change();
    // No line has the number -1, so a second restore fails until another line has been saved.
    u_line_number = -1;
    return make_mark(line, 0);
}

Mark start_input(Mark from, std::int32_t count, int key, int) {
    std::int32_t line = mark_line(from);
    fetch_current(line);
    Mark point = from;
    int indent_from = 0;
    // The change opened here spans the new line of o or O, the typed text and its further copies,
    // so one undo takes back all of them.
    begin_change(0);
    switch (key) {
    case 'a': point = from + bytes_on_line(from, 1); break;
    case 'I': point = make_mark(line, first_nonblank(line)); break;
    case 'A': point = make_mark(line, current_length); break;
    case 'O':
        point = make_mark(line, 0);
        add_text(point, "\n");
        indent_from = 1;
        break;
    case 'o':
        point = make_mark(line + 1, 0);
        add_text(point, "\n");
        indent_from = -1;
        break;
    default:
        break;
    }
    Mark result = input_mode(point, point, INPUT_INSERT, indent_from);
    // Each further copy puts the same text again just after the one before.
    int kept = dot_repeat;
    for (int k = 1; k < count && edit_mode == VISUAL_MODE && !stop_requested(); k++) {
        Mark next = input_typed_end;
        // Setting dot_repeat makes input_mode reuse the typed text. A count of 3 gives the typed
        // pass and two of these. The caller's value is put back afterwards, or a command typed by
        // hand would go on being treated as a repeat.
        dot_repeat = 1;
        result = input_mode(next, next, INPUT_INSERT, 0);
    }
    dot_repeat = kept;
    end_change();
    if (key == 'i' && opt_inputmode && edit_mode == VISUAL_MODE)
        show_message("Now in command mode!  To return to input mode, hit <i>");
    return result;
}

void redraw_screen() { redraw(0, 0); }

void show_file_status() { run_ex_handler(cmd_file, CODE_FILE, ""); }

void switch_to_ex() {
    move_to_bottom();
    edit_mode = EX_MODE;
}

Mark run_ex_line(Mark, char* text) {
    // Starts as true when this line was typed at the prompt below, since the earlier output is
    // still on the screen. Even a command that prints nothing then ends in the prompt and not in a
    // return to a spoiled screen.
    ex_output_started = edit_mode == VISUAL_EX_MODE;
    run_ex_command(text, '\\');
    line_output_done();
    if ((edit_mode == VISUAL_MODE || edit_mode == VISUAL_EX_MODE) && ex_output_started) {
        edit_mode = VISUAL_MODE;
        finish_message();
        move_to_bottom();
        standout_on();
        out_text("[Hit <RETURN> to continue]");
        standout_off();
        flush_output();
        if (get_key(KEY_CTX_RAW) == ':') {
            // Another ex command follows at once, below the output of this one.
            edit_mode = VISUAL_EX_MODE;
            out_char('\n');
        } else {
            ex_output_started = 0;
            redraw(0, 0);
        }
    }
    return cursor;
}

Mark pop_tag(Mark, std::int32_t count, int, int) {
    if (opt_safer) {
        show_message("visual ^T command is unsafe");
        return 0;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(at_least_one(count)));
    run_ex_handler(cmd_pop, CODE_POP, number);
    return cursor;
}

Mark edit_previous(Mark, std::int32_t, int, int) {
    if (prev_orig_name[0] == '\0') {
        show_message("No previous file");
        return 0;
    }
    // The handler gets a copy it may write to, not prev_orig_name itself.
    std::snprintf(scratch_block, sizeof scratch_block, "%s", prev_orig_name);
    cmd_edit(cursor, cursor, CODE_EDIT, 0, scratch_block);
    return cursor;
}

Mark next_error(Mark, std::int32_t, int, int) {
    run_ex_handler(cmd_errlist, CODE_ERRLIST, "");
    return cursor;
}

Mark toggle_selection(Mark from, std::int32_t, int key, int) {
    // Either key ends a selection that is on: V during a selection by characters clears it and
    // does not turn it into one by lines.
    if (visible_mark) {
        visible_mark = 0;
    } else {
        visible_mark = from;
        selection_by_lines = key == 'V';
    }
    return from;
}

Mark set_mark(Mark from, std::int32_t, int c) {
    if (c < 'a' || c > 'z') {
        show_message("Marks must be from a to z");
        // A bad letter returns from and not 0, so after the message the command counts as a move
        // to where the cursor already is.
        return from;
    }
    marks[c - 'a'] = from;
    return from;
}

Mark select_buffer(Mark from, std::int32_t, int c) {
    select_cut_buffer(c);
    return from;
}

Mark run_buffer(Mark from, std::int32_t, int c) {
    int length = cut_buffer_text(c, scratch_block, SCRATCH_SIZE);
    // An empty buffer is refused, as is one that would leave no byte for the NUL. The text is not
    // run here but handed to replace_keys as keys.
    if (length <= 0 || length >= SCRATCH_SIZE) return 0;
    scratch_block[length] = '\0';
    if (!replace_keys(0, scratch_block, 0)) return 0;
    return from;
}

Mark write_and_quit(Mark from, std::int32_t, int c) {
    // The first Z leads here and the second is the argument; any other key after it cancels the
    // command.
    if (c != 'Z') return 0;
    move_to_bottom();
    clear_eol();
    run_ex_handler(cmd_quit, CODE_XIT, "");
    return from;
}

Mark tag_lookup(const char* word, Mark, std::int32_t) {
    if (opt_safer) {
        show_message("visual ^] command is unsafe");
        return 0;
    }
    run_ex_handler(cmd_tag, CODE_TAG, word);
    return cursor;
}

Mark change_number(const char* word, Mark from, std::int32_t count) {
    int key = number_op_key;
    // A typed command reads one more key to say what to do, and it is stored even if it turns out
    // to be invalid. A repeat uses the stored key with its own word and count.
    if (!dot_repeat) key = number_op_key = get_key(KEY_CTX_RAW);
    // 32-bit arithmetic that wraps, as the number is kept.
    std::uint32_t number = 0;
    for (const char* p = word; *p >= '0' && *p <= '9'; p++) number = number * 10 + static_cast<std::uint32_t>(*p - '0');
    std::uint32_t n = static_cast<std::uint32_t>(at_least_one(count));
    std::uint32_t value;
    switch (key) {
    case '#':
    case '+': value = number + n; break;
    case '-': value = number - n; break;
    case '=': value = n; break;
    default:  return 0;
    }
    std::int32_t line = mark_line(from);
    fetch_current(line);
    // The word starts where word_at_cursor found it.
    int start = char_start(current_text, current_length, mark_offset(from));
    // Walks back from the cursor's character to the first character of the word, a whole character
    // at a time, so that the new number replaces the word from its start.
    while (start > 0 && word_char_at(current_text, current_length, prev_char(current_text, current_length, start)))
        start = prev_char(current_text, current_length, start);
    char text[16];
    // The wrapped value is shown as a signed number: 3 less 5 is 4294967294 in unsigned arithmetic
    // and is written as -2.
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(static_cast<std::int32_t>(value)));
    change_text(make_mark(line, start), make_mark(line, start + static_cast<int>(std::strlen(word))), text);
    return from;
}

Mark keyword_lookup(const char* word, Mark from, std::int32_t) {
    if (opt_safer) {
        show_message("visual K command is unsafe");
        return 0;
    }
    move_to_bottom();
    for (int i = 0; i < 57; i++) out_char('-');
    out_char('\n');
    clear_eol();
    flush_output();
    char command[sizeof opt_keywordprg + KEYWORD_SIZE];
    // The word is cut to 131 characters, which with the NUL makes up the KEYWORD_SIZE bytes added
    // to the buffer.
    std::snprintf(command, sizeof command, "%s %.131s", opt_keywordprg, word);
    unsigned char kept_warn = opt_warn;
    opt_warn = 0;
    // The program writes to the terminal itself, so screen mode is left before it runs and entered
    // again after it. The failure text is printed in between, and opt_warn stays off until the
    // screen has been redrawn.
    end_screen_mode();
    if (run_shell_command(command) != 0) {
        out_text("<<< failed >>>");
        out_char('\n');
    }
    begin_screen_mode(0);
    edit_mode = VISUAL_MODE;
    redraw(0, 0);
    opt_warn = kept_warn;
    return from;
}

}  // namespace morak
