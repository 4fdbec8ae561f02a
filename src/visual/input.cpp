// Input mode: the key loop that types text into a region (insert or overtype), with its
// control keys, the Ctrl-O commands, the wrap margin, showmatch and the "." buffer.
#include "visual/input.h"

#include <algorithm>
#include <cstring>

#include "cut/cut.h"
#include "ex/line_cmds.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/digraph.h"
#include "screen/message.h"
#include "screen/redraw.h"
#include "screen/row.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "store/modify.h"
#include "store/undo.h"
#include "term/term.h"
#include "visual/loop.h"
#include "visual/mouse.h"
#include "visual/moves.h"
#include "visual/operators.h"

namespace morak {

Mark input_typed_end;  // after the text the last input_mode call typed

namespace {

constexpr int ESC = 0x1B;
constexpr int SHOWMATCH_TENTHS = 10;  // how long showmatch shows the partner
constexpr int WORD_SIZE = 132;        // the word Ctrl-O K looks up: 131 bytes and the NUL
constexpr int ctrl(char c) { return c ^ 0x40; }

// One run of input: the region being replaced and what the keys have done to it.
struct Input {
    Mark from;                 // where the input began; the limit of the erase keys
    Mark to;                   // end of the part of the region not yet typed over
    int  mode;                 // INPUT_INSERT or INPUT_OVERTYPE, also the key context
    bool bracket_open = true;  // the caller's change bracket (or a new one) covers the typing
    Mark filler = 0;           // the filler space the last overtype left at the cursor; 0 none
    bool save_and_exit = false;  // Ctrl-Z Ctrl-Z
    bool vertical = false;     // the last Ctrl-O command was j or k: want_column stays
};

int length_of(std::int32_t line) {
    fetch_current(line);
    return current_length;
}

bool at_line_end(Mark m) { return mark_offset(m) >= length_of(mark_line(m)); }

// Opens a change bracket for typing again after a Ctrl-O command closed it.
void reopen_bracket(Input& in) {
    if (in.bracket_open) return;
    begin_change(0);
    in.bracket_open = true;
}

// Removes the part of the region after the cursor that was not typed over.
void drop_rest_of_region(Input& in) {
    if (cursor < in.to) delete_text(cursor, in.to);
    if (in.to > cursor) in.to = cursor;
}

// The leading blanks of line, copied into out (NUL-terminated); returns their length.
int leading_blanks(std::int32_t line, char* out, int room) {
    int n = first_nonblank(line);
    if (n > room - 1) n = room - 1;
    std::memcpy(out, current_text, n);
    out[n] = '\0';
    return n;
}

// Columns a character takes when it is typed over: a character of one byte counts one (a TAB
// or a control as well), a wider one its display width.
int overtype_columns(const char* text, int length, int i) {
    return char_len_at(text, length, i) > 1 ? char_width_at(text, length, i) : 1;
}

// Puts the typed character (width bytes) at the cursor: in front of the text in insert
// mode past the region, else over the text, where a character that covers only part of a
// wider one leaves filler spaces in the rest of its columns.
void type_character(Input& in, char* bytes, int width, bool compose) {
    bytes[width] = '\0';
    in.filler = 0;
    if (cursor >= in.to && in.mode == INPUT_INSERT) {
        add_text(cursor, bytes);
        cursor += width;
        in.to = cursor;
        return;
    }
    std::int32_t line = mark_line(cursor);
    int offset = mark_offset(cursor);
    int length = length_of(line);
    if (offset >= length) {
        add_text(cursor, bytes);
    } else {
        if (compose && width == 1 && char_bytes(cursor, 1) == 1) {
            int existing = static_cast<unsigned char>(current_text[offset]);
            width = digraph_text(digraph_lookup(existing, static_cast<unsigned char>(bytes[0])), bytes);
            bytes[width] = '\0';
        }
        if (cursor + width < in.to || in.mode == INPUT_OVERTYPE) {
            // The characters under the cursor that the typed one covers, column by column.
            int columns = overtype_columns(bytes, width, 0);
            int covered = 0, covered_columns = 0;
            while (covered_columns < columns && offset + covered < length) {
                covered_columns += overtype_columns(current_text, length, offset + covered);
                covered += char_len_at(current_text, length, offset + covered);
            }
            char text[BLOCK_SIZE];
            std::memcpy(text, bytes, width);
            int used = width;
            for (int k = columns; k < covered_columns && used < BLOCK_SIZE - 1; k++) text[used++] = ' ';
            text[used] = '\0';
            change_text(cursor, cursor + covered, text);
            if (used > width) in.filler = cursor + width;
        } else {
            change_text(cursor, in.to, bytes);
            if (in.to < cursor + width) in.to = cursor + width;
        }
    }
    cursor += width;
}

// showmatch: after a closing bracket, shows its partner for a second when it is on the
// screen (or until a key comes).
void show_match(int key) {
    if (!opt_showmatch || (key != ')' && key != '}' && key != ']')) return;
    redraw(cursor, 1);
    Mark match = move_match(cursor - back_bytes(cursor, 1), 0, '%', 0);
    if (!match) return;
    std::int32_t line = mark_line(match);
    if (line < top_line || line > top_line + screen_rows - 2) return;
    redraw(match, 1);
    flush_output();
    // The pause ends early when a key comes; keys typed ahead skip it.
    if (read_pos >= fill_pos) read_keys(KEY_CTX_RAW, SHOWMATCH_TENTHS);
}

// A line break at the cursor, with the indentation of the cursor's line under autoindent.
void break_line(Input& in) {
    std::int32_t line = mark_line(cursor);
    char text[BLOCK_SIZE];
    text[0] = '\n';
    int indent = opt_autoindent ? leading_blanks(line, text + 1, sizeof text - 1) : 0;
    text[indent + 1] = '\0';
    if (opt_autoindent && indent > 0 && mark_offset(cursor) == indent && length_of(line) > 0) {
        // The indentation moves to the new line: no blanks stay behind on this one.
        delete_text(make_mark(line, 0), make_mark(line, indent));
        cursor = make_mark(line, 0);
        in.to = in.to > cursor ? in.to - indent : cursor;
    }
    if (cursor >= in.to && in.mode == INPUT_INSERT) add_text(cursor, text);
    else change_text(cursor, std::max(cursor, in.to), text);
    cursor = in.to = make_mark(line + 1, indent);
    redraw(cursor, 1);
}

// Ctrl-V: the next key goes in as it is, one byte, shown as "^" while it is awaited.
void literal_entry(Input& in) {
    if ((cursor >= in.to && in.mode == INPUT_INSERT) || at_line_end(cursor)) {
        add_text(cursor, "^");
        if (in.mode == INPUT_INSERT && in.to <= cursor) in.to = cursor + 1;
    } else if (in.mode == INPUT_INSERT) {
        change_text(cursor, in.to, "^");
        in.to = cursor + 1;
    } else {
        char placeholder[CHAR_KEYS_SIZE * 2 + 1] = "^";
        type_character(in, placeholder, 1, false);
        cursor -= 1;
    }
    redraw(cursor, 1);
    int key = get_key(KEY_CTX_RAW);
    if (key == '\n') key = '\r';
    char byte[2] = {static_cast<char>(key), '\0'};
    change_text(cursor, cursor + 1, byte);
    cursor += 1;
    if (in.mode == INPUT_INSERT && in.to < cursor) in.to = cursor;
}

// The wrap margin: with the cursor at the end of its line beyond the margin, the last blank
// of the line becomes a line break and the words after it move down.
void wrap_line(Input& in) {
    if (opt_wrapmargin.value == 0 || !at_line_end(cursor)) return;
    std::int32_t line = mark_line(cursor);
    fetch_current(line);
    if (mark_to_column(cursor, current_text, 1) <= screen_cols - opt_wrapmargin.value) return;
    int blank = current_length - 1;
    while (blank >= 0 && current_text[blank] != ' ' && current_text[blank] != '\t') blank--;
    if (blank < 0) return;
    reopen_bracket(in);
    int end = blank;
    while (end > 0 && (current_text[end - 1] == ' ' || current_text[end - 1] == '\t')) end--;
    char text[BLOCK_SIZE];
    text[0] = '\n';
    int indent = opt_autoindent ? leading_blanks(line, text + 1, sizeof text - 1) : 0;
    text[indent + 1] = '\0';
    change_text(make_mark(line, end), make_mark(line, blank + 1), text);
    // Where a position of the input is now: after the break it lies on the new line.
    auto moved = [&](Mark m) {
        if (mark_line(m) > line) return m + MARK_LINE;
        if (mark_line(m) < line || mark_offset(m) <= end) return m;
        if (mark_offset(m) <= blank) return make_mark(line, end);
        return make_mark(line + 1, indent + mark_offset(m) - blank - 1);
    };
    in.from = moved(in.from);
    in.to = moved(in.to);
    cursor = moved(cursor);
}

// Ctrl-D, Ctrl-T: the cursor's line shifts by shiftwidth; the cursor stays on its character,
// or goes to the first non-blank when it was inside the indentation. (The text store moves
// marks in the middle of the last line to its start, so no mark keeps the place here.)
void shift_line(int code) {
    std::int32_t line = mark_line(cursor);
    int offset = mark_offset(cursor);
    int old_indent = first_nonblank(line);
    char argument[1] = "";
    cmd_shift(line_start(cursor), line_start(cursor), code, 1, argument);
    int new_indent = first_nonblank(line);
    cursor = make_mark(line, offset >= old_indent ? offset - old_indent + new_indent : new_indent);
}

// The region of a Ctrl-O d, y or \: the selection with its last character (or line end).
bool selected_region(Mark& start, Mark& end) {
    if (!visible_mark) {
        show_message("You must mark the text first");
        ring_bell();
        return false;
    }
    start = std::min(visible_mark, cursor);
    end = std::max(visible_mark, cursor);
    std::int32_t last = mark_line(end);
    int length = length_of(last);
    if (selection_by_lines) {
        start = line_start(start);
        end = make_mark(last, length);
    } else if (mark_offset(end) > length) {
        end = make_mark(last, length);
    }
    end = mark_offset(end) >= length ? make_mark(last + 1, 0) : end + char_bytes(end, 1);
    visible_mark = 0;
    return true;
}

// The word for Ctrl-O K: the run of word characters that ends just before the cursor, cut
// at its first WORD_SIZE - 1 bytes; false when there is none.
bool word_before_cursor(char* out) {
    int end = offset_on_line(cursor);
    int start = end;
    while (start > 0) {
        int before = prev_char(current_text, current_length, start);
        if (!word_char_at(current_text, current_length, before)) break;
        start = before;
    }
    int n = std::min(end - start, WORD_SIZE - 1);
    std::memcpy(out, current_text + start, n);
    out[n] = '\0';
    return n > 0;
}

// Ctrl-O: one visual command without leaving input mode.
void run_ctrl_o(Input& in) {
    int key = get_key(KEY_CTX_RAW);
    Mark target = cursor;
    std::uint16_t keep = 0;
    bool vertical = key == 'j' || key == 'k';
    if (vertical && !in.vertical) {
        fetch_current(mark_line(cursor));
        want_column = static_cast<std::uint16_t>(mark_to_column(cursor, current_text, 1));
    }
    in.vertical = vertical;
    switch (key) {
    case 'h':       target = move_left(cursor, 1, key, 0); break;
    case 'j':
    case 'k':       target = move_lines(cursor, 1, key, 0); keep = KF_KEEP_COLUMN; break;
    case 'l':       target = cursor + std::min(char_bytes(cursor, 1), length_of(mark_line(cursor)) - mark_offset(cursor)); break;
    case 'b':
    case 'B':       target = move_word_backward(cursor, 1, key, 0); break;
    case 'w':
    case 'W':       target = move_word_forward(cursor, 1, key, 0); break;
    case '^':       target = move_first_nonblank(cursor, 1, key, 0); break;
    case '$':       target = move_end_of_line(cursor, 1, key, 0); break;
    case ctrl('B'):
    case ctrl('F'): target = scroll_screen(cursor, 0, key, 0); break;
    case 'x':
        if (visible_mark) {
            ring_bell();
            return;
        }
        target = delete_chars(cursor, 1, 'x', 0);
        if (target == 0) {
            ring_bell();
            return;
        }
        break;
    case 'i':
        in.mode = INPUT_INSERT + INPUT_OVERTYPE - in.mode;
        in.from = in.to = cursor;
        return;
    case 'K': {
        char word[WORD_SIZE];
        if (word_before_cursor(word)) keyword_lookup(word, cursor, 0);
        return;
    }
    case 'v':
    case 'V':
        toggle_selection(cursor, 0, key, 0);
        in.from = in.to = cursor;
        return;
    case 'd':
    case 'y':
    case '\\': {
        Mark start, end;
        if (!selected_region(start, end)) return;
        if (key == 'd') {
            target = op_delete(start, end);
        } else if (key == 'y') {
            op_yank(start, end);
        } else {
            begin_change(0);
            target = popup_menu(start, end);
            end_change();
        }
        if (target) cursor = target;
        in.from = in.to = cursor;
        return;
    }
    case 'p':
    case 'P':
        visible_mark = 0;
        begin_change(0);
        target = paste_text(cursor, key == 'p', 0);
        end_change();
        break;
    default:
        target = 0;
        break;
    }
    if (target == 0) {
        ring_bell();
        return;
    }
    if (target == cursor) return;
    target = adjust_move(cursor, target, KF_MUST_MOVE | KF_PAST_END | keep);
    cursor = in.from = in.to = target;
}

// Reads one typed character with the text before the cursor for abbreviations; returns its
// width in bytes (the bytes in out).
int read_typed(const Input& in, char* out) {
    std::int32_t line = mark_line(cursor);
    fetch_current(line);
    // Abbreviations look only at what this input typed on the line: the erase keys they
    // send back never reach before its start.
    int start = mark_line(in.from) == line ? std::min(mark_offset(in.from), mark_offset(cursor)) : 0;
    int length = std::min(mark_offset(cursor), current_length) - start;
    char typed[BLOCK_SIZE];
    std::memcpy(typed, current_text + start, std::max(length, 0));
    typed[std::max(length, 0)] = '\0';
    int key = get_key_or_mouse(in.mode, typed, length);
    while (key == KEY_MOUSE) {
        // A click on the text ends the input as ESC does; visual mode then places the cursor.
        if (mouse_event.action == MOUSE_PRESS && mouse_event.button == 0 &&
            mouse_position(mouse_event.column, mouse_event.row) && replace_keys(0, "\x1b", 0)) {
            hold_mouse_event();
        }
        key = get_key_or_mouse(in.mode, typed, length);
    }
    return read_char_keys(key, in.mode, out);
}

// The start of input_mode: copies the region to the cut buffer, marks or removes it, and
// indents a new line.
void prepare_region(Input& in, int indent_from) {
    if (in.from != in.to) {
        if (mark_line(in.from) == mark_line(in.to)) {
            Mark last = in.to - back_bytes(in.to, 1);
            fetch_current(mark_line(last));
            bool wide = overtype_columns(current_text, current_length, mark_offset(last)) > 1;
            const char* marker = wide ? " $" : "$";
            change_text(last, in.to, marker);
            in.to = last + static_cast<Mark>(std::strlen(marker));
        } else {
            delete_text(in.from, in.to);
            in.to = in.from;
        }
    }
    cursor = in.from;
    std::int32_t line = mark_line(cursor);
    std::int32_t source = line + indent_from;
    if (indent_from == 0 || !opt_autoindent || mark_offset(in.from) != 0 || source < 1 ||
        source > line_count || length_of(line) != 0)
        return;
    char indent[BLOCK_SIZE];
    int n = leading_blanks(source, indent, sizeof indent);
    if (n == 0) return;
    add_text(cursor, indent);
    cursor += n;
    if (cursor > in.to) in.to = cursor;
}

// ESC with autoindent on a line of nothing but blanks: the blanks go at the finish.
void drop_lone_indentation(Input& in) {
    if (!opt_autoindent) return;
    std::int32_t line = mark_line(cursor);
    int length = length_of(line);
    if (length == 0 || first_nonblank(line) != length) return;
    cursor = make_mark(line, 0);
    if (in.to < make_mark(line, length)) in.to = make_mark(line, length);
    if (in.from > cursor && mark_line(in.from) == line) in.from = cursor;
}

// The finish after ESC or Ctrl-Z Ctrl-Z: the untyped rest of the region goes, the "."
// buffer gets the typed text, and the cursor steps back onto the last character.
Mark finish_input(Input& in) {
    if (cursor < in.to) {
        reopen_bracket(in);
        delete_text(cursor, in.to);
    } else if (in.mode == INPUT_OVERTYPE && in.filler && in.filler == cursor) {
        fetch_current(mark_line(cursor));
        if (mark_offset(cursor) < current_length && current_text[mark_offset(cursor)] == ' ') {
            reopen_bracket(in);
            delete_text(cursor, cursor + 1);
        }
    }
    if (in.from > cursor) in.from = cursor;
    if (!dot_repeat) {
        block_sync();
        select_cut_buffer('.');
        cut_text(in.from, cursor);
    }
    input_typed_end = cursor;
    if (mark_offset(cursor) > 0) cursor -= back_bytes(cursor, 1);
    redraw(cursor, 0);
    if (in.save_and_exit) {
        while (change_depth > 0) end_change();
        Mark result = write_and_quit(cursor, 1, 'Z');
        if (result) cursor = result;
    }
    report_count = 0;
    return cursor;
}

}  // namespace

int typed_char_bytes(int first_key) { return lead_length(first_key); }

int read_char_keys(int first_key, int context, char* out) {
    int n = typed_char_bytes(first_key);
    if (n > CHAR_KEYS_SIZE - 1) n = CHAR_KEYS_SIZE - 1;
    out[0] = static_cast<char>(first_key);
    for (int i = 1; i < n; i++) out[i] = static_cast<char>(get_key(context));
    out[n] = '\0';
    return n;
}

Mark input_mode(Mark from, Mark to, int mode, int indent_from) {
    if (from > to) std::swap(from, to);
    Input in{from, to, mode};
    if (from != to) cut_text(from, to);

    if (dot_repeat) {
        begin_change(0);
        delete_text(from, to);
        in.to = from;
        select_cut_buffer('.');
        Mark end = paste_text(from, 0, 1);
        end_change();
        cursor = end ? end + 1 : from;
        return finish_input(in);
    }

    prepare_region(in, indent_from);
    for (;;) {
        redraw(cursor, 1);
        char bytes[CHAR_KEYS_SIZE * 2 + 1];
        int width = read_typed(in, bytes);
        // An interrupt ends the input as ESC does; the outer loop deals with it.
        if (stop_requested()) return finish_input(in);
        int key = static_cast<unsigned char>(bytes[0]);
        // A filler space counts only right after the overtype that left it.
        Mark filler = in.filler;
        in.filler = 0;
        if (key != ctrl('O') && visible_mark) {
            show_message("Can't modify text during a selection");
            ring_bell();
            continue;
        }
        if (key == ctrl('O') && in.bracket_open) {
            if (cursor < in.to) {
                drop_rest_of_region(in);
                redraw(cursor, 1);
            }
            end_change();
            in.bracket_open = false;
        } else if (key != ESC) {
            reopen_bracket(in);
        }
        wrap_line(in);
        if (key != ctrl('O')) in.vertical = false;

        switch (width == 1 ? key : -1) {
        case ESC:
            in.filler = filler;
            drop_lone_indentation(in);
            return finish_input(in);
        case ctrl('Z'):
            if (get_key(KEY_CTX_RAW) == ctrl('Z')) {
                in.save_and_exit = true;
                return finish_input(in);
            }
            break;
        case ctrl('H'):
            if (cursor <= in.from) ring_bell();
            else if (mark_offset(cursor) == 0) cursor = make_mark(mark_line(cursor) - 1, length_of(mark_line(cursor) - 1));
            else cursor -= back_bytes(cursor, 1);
            break;
        case ctrl('W'): {
            Mark word = move_word_backward(cursor, 1, 'b', 0);
            if (!word || mark_line(word) != mark_line(cursor) || word < in.from) ring_bell();
            else cursor = word;
            break;
        }
        case ctrl('U'):
            cursor = mark_line(cursor) == mark_line(in.from) ? in.from : line_start(cursor);
            break;
        case ctrl('J'):
        case ctrl('M'):
            break_line(in);
            break;
        case ctrl('A'):
        case ctrl('P'): {
            drop_rest_of_region(in);
            if (key == ctrl('A')) select_cut_buffer('.');
            Mark end = paste_text(cursor, 0, 1);
            if (end) cursor = in.to = end + 1;
            break;
        }
        case ctrl('D'):
        case ctrl('T'):
            drop_rest_of_region(in);
            shift_line(key == ctrl('D') ? CODE_SHIFT_LEFT : CODE_SHIFT_RIGHT);
            in.to = cursor;
            break;
        case ctrl('L'):
        case ctrl('R'):
            redraw(0, 0);
            break;
        case ctrl('V'):
            literal_entry(in);
            break;
        case ctrl('O'):
            run_ctrl_o(in);
            // The menu's "save & exit" may have ended visual mode: the text is written.
            if (edit_mode != VISUAL_MODE) return cursor;
            break;
        default:
            type_character(in, bytes, width, true);
            show_match(key);
            break;
        }
    }
}

}  // namespace morak
