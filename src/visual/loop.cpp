// The visual main loop: reads keys, gathers a count and a pending operator, calls the key
// table's handlers in their shapes, and moves the cursor or hands a range to the operator.
#include "visual/loop.h"

#include <cstdio>
#include <cstring>

#include "cut/cut.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/redraw.h"
#include "screen/row.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "store/files.h"
#include "store/modify.h"
#include "term/term.h"
#include "visual/mouse.h"
#include "visual/moves.h"

namespace morak {

std::uint16_t extra_move_flags = 0;  // flags of this one move, ORed in by its handler
std::uint16_t want_column = 0;       // screen column that vertical moves try to keep
DotRecord     dot_record;            // what "." replays

namespace {

constexpr int ESC = 0x1B, CTRL_V = 0x16;
constexpr int TEXT_ARG_SIZE = 132;  // a line typed after ":", "/" or "?": 131 bytes and the NUL
constexpr std::int32_t COUNT_LIMIT = 0x7FFFFFFF / 10 - 9;  // a count grows no further

// The key of the last ":", "/" or "?" and the line typed after it; "." reuses it.
char text_arg[1 + TEXT_ARG_SIZE];

// The contexts an argument key is read in, by the index in the high bits of an entry's kind.
constexpr int ARGUMENT_CONTEXTS[] = {KEY_CTX_RAW, KEY_CTX_REPLACE_ONE, KEY_CTX_BUFFER_NAME,
                                     KEY_CTX_MARK_NAME, KEY_CTX_DEST_CHAR};

bool has_handler(const KeyEntry& e) { return e.handler.index() != 0; }

// Keeps the cursor's line for U before the first change made to it since the cursor came.
void save_u_line() {
    std::int32_t line = mark_line(cursor);
    if (line == u_line_number || line < 1 || line > line_count) return;
    u_line_number = line;
    fetch_current(line);
    std::snprintf(u_line_text, sizeof u_line_text, "%s", current_text);
}

// Moves an exclusive range end past the character at it, never past the line's end (an empty
// line has no character to include).
Mark past_character(Mark end) {
    const char* text = fetch_line(mark_line(end));
    int length = static_cast<int>(std::strlen(text));
    int offset = mark_offset(end) + 1;
    while (byte_kind(text, offset) == 2) offset++;
    return make_mark(mark_line(end), offset < length ? offset : length);
}

// Reads and runs the bottom-row line of ":", "/" or "?" (key) with handler; again while
// the handler leaves an ex command waiting (VISUAL_EX_MODE). 0 when the line is cancelled.
Mark run_text_arg(int key, TextArgHandler handler) {
    char work[sizeof text_arg];
    Mark target = 0;
    do {
        if (!dot_repeat) {
            text_arg[0] = static_cast<char>(key);
            int n = read_ex_line(key, text_arg + 1, TEXT_ARG_SIZE);
            if (n < 0 || ex_line_overflow) {
                if (edit_mode == VISUAL_EX_MODE || ex_output_started) {
                    redraw(0, 0);
                    ex_output_started = 0;
                } else {
                    move_to_bottom();
                    clear_eol();
                }
                edit_mode = VISUAL_MODE;
                // Part of the line was refused: a shortened command must not run.
                if (n >= 0) show_message("Line too long");
                return 0;
            }
            out_char('\r');
            flush_output();
        }
        // The handler may cut the text (a search splits off its offset); "." needs it whole.
        std::memcpy(work, text_arg, sizeof work);
        target = handler(cursor, work);
    } while (edit_mode == VISUAL_EX_MODE && !dot_repeat);
    return target;
}

// The range of an operator from op_start to target under the combined flags of the move and
// the operator; sets start and end (exclusive).
void operator_range(Mark op_start, Mark target, std::uint16_t move_flags, std::uint16_t flags,
                    Mark& start, Mark& end) {
    start = op_start < target ? op_start : target;
    end = op_start < target ? target : op_start;
    std::int32_t end_line = mark_line(end);
    if ((move_flags & KF_STOP_AT_EOL) && end_line > mark_line(start) &&
        (end_line > line_count || mark_offset(end) == first_nonblank(end_line))) {
        end = make_mark(end_line - 1, static_cast<int>(std::strlen(fetch_line(end_line - 1))));
    }
    switch (flags & KF_LINEWISE) {
    case KF_INCLUSIVE:
        end = past_character(end);
        break;
    case KF_LINEWISE:
        start = line_start(start);
        end = make_mark(mark_line(end) + 1, 0);
        break;
    case KF_TO_LINES:
        // Whole lines up to the end's line; a forward move that reached the last line (the
        // end of the text) takes that line too.
        start = line_start(start);
        end = target > op_start && mark_line(end) >= line_count ? make_mark(line_count + 1, 0)
                                                                : line_start(end);
        break;
    default:
        break;
    }
}

}  // namespace

int argument_context(const KeyEntry& e) { return ARGUMENT_CONTEXTS[(e.kind >> 4) % 5]; }

Mark adjust_move(Mark old_mark, Mark new_mark, std::uint16_t flags) {
    if (!new_mark) {
        if (!(flags & KF_MUST_MOVE)) return 0;
        ring_bell();
        return old_mark;
    }
    if (flags & KF_MARK_CONTEXT) context_mark = old_mark;
    if (new_mark < MARK_LINE) {
        new_mark = make_mark(1, 0);
    } else if (mark_line(new_mark) > line_count) {
        if (!(flags & KF_MUST_MOVE)) return make_mark(line_count, END_OF_LINE);
        new_mark = make_mark(line_count, 0);
    }
    std::int32_t line = mark_line(new_mark);
    fetch_current(line);
    if (flags & KF_FIRST_NONBLANK) new_mark = make_mark(line, first_nonblank(line));

    int offset = mark_offset(new_mark);
    if (flags & KF_KEEP_COLUMN) return column_position(line, want_column, (flags & KF_PAST_END) != 0);
    bool end_of_line = offset == END_OF_LINE;
    if (end_of_line || offset >= current_length) {
        offset = current_length;
        if (offset > 0 && !(flags & KF_PAST_END)) offset -= back_bytes(make_mark(line, offset), 1);
    }
    new_mark = make_mark(line, offset);
    if (end_of_line) want_column = WANT_END_OF_LINE;
    else if (current_length == 0) want_column = 0;
    else want_column = static_cast<std::uint16_t>(mark_to_column(new_mark, current_text, (flags & KF_PAST_END) != 0));
    return new_mark;
}

void visual_loop() {
    // The terminal reports the mouse while visual mode runs.
    struct MouseReports {
        MouseReports() { want_mouse_reports(opt_mouse != 0); }
        ~MouseReports() { want_mouse_reports(false); }
    } mouse_reports;
    redraw(0, 0);
    dot_record = {};  // "." and the bottom-row line repeat only within one visual session
    text_arg[0] = '\0';
    // The cursor may come from ex mode: vertical moves start from its own column.
    cursor = adjust_move(cursor, cursor, KF_MUST_MOVE);
    std::int32_t count = 0;  // the count typed so far; 0 when none
    int op = 0;              // the pending operator key; 0 when none
    Mark op_start = 0;       // where the pending operator was typed
    int preset = opt_inputmode ? 'i' : 0;
    // A key that cannot act here rings the bell and drops the command typed so far.
    auto refuse = [&] {
        ring_bell();
        op = 0;
        count = 0;
    };

    while (edit_mode == VISUAL_MODE) {
        // The outer loop deals with an interrupt (or a terminal gone) and starts us again.
        if (stop_requested()) return;
        if (mark_line(cursor) != u_line_number) u_line_number = 0;
        if (report_count > 0 && report_count >= opt_report.value) {
            redraw(cursor, 0);
            show_message("%ld line%s %s", static_cast<long>(report_count),
                         report_count == 1 ? "" : "s", report_label ? report_label : "");
        }
        report_count = 0;

        int key;
        if (preset) {
            key = preset;
            preset = 0;
        } else {
            // A byte above 127 is no command.
            do key = get_key_or_mouse(KEY_CTX_VISUAL);
            while ((key < 0 || key > 127) && key != KEY_MOUSE && !stop_requested());
            if (stop_requested()) return;
        }
        if (key == KEY_MOUSE) {
            // The mouse drops a command half typed and acts on its own.
            op = 0;
            count = 0;
            dot_repeat = 0;
            mouse_command();
            continue;
        }
        end_mouse_drag();
        if (op && key == op) key = '_';
        if (!count && !op && visible_mark && key == ESC) key = 'v';

        const KeyEntry* entry = &key_table[key];
        if (!op && key_kind(*entry) == KeyKind::Operator &&
            (key == '&' || (key >= 'A' && key <= 'Z'))) {
            if (!has_handler(*entry)) {
                refuse();
                continue;
            }
            op = key;
            op_start = cursor;
            key = '_';
            entry = &key_table[key];
        }

        if (visible_mark && !(entry->flags & KF_IN_SELECTION)) {
            refuse();
            continue;
        }
        if (op && !(entry->flags & (KF_MOVE | KF_AFTER_OP))) {
            refuse();
            continue;
        }

        bool changes = (entry->flags & KF_CHANGES) || (op && (key_table[op].flags & KF_CHANGES));
        bool recording = changes && !visible_mark;
        if (recording) {
            dot_record = {key, op, 0, count};
            save_u_line();
        }

        if (key == '.') {
            key = dot_record.key;
            op = dot_record.op;
            if (op) op_start = cursor;
            if (count) dot_record.count = count;
            else count = dot_record.count;
            dot_repeat = 1;
            save_u_line();
            entry = &key_table[key];
        } else {
            dot_repeat = 0;
        }

        KeyKind kind = key_kind(*entry);
        if (kind != KeyKind::Zero && kind != KeyKind::Digit && !has_handler(*entry)) {
            refuse();
            continue;
        }

        Mark target = cursor;
        extra_move_flags = 0;
        switch (kind) {
        case KeyKind::Plain:
            std::get<PlainHandler>(entry->handler)();
            count = 0;
            break;
        case KeyKind::Counted:
            target = std::get<CountedHandler>(entry->handler)(cursor, count, key, op);
            count = 0;
            break;
        case KeyKind::CharArg:
        case KeyKind::CharArgKeepCount: {
            int argument = dot_record.argument;
            if (!dot_repeat) {
                argument = get_key(argument_context(*entry));
                if (argument == ESC) {
                    op = 0;
                    count = 0;
                    continue;
                }
                if (argument == CTRL_V) argument = get_key(KEY_CTX_RAW);
                if (recording) dot_record.argument = argument;
            }
            target = std::get<CharArgHandler>(entry->handler)(cursor, count, argument);
            if (kind == KeyKind::CharArg) count = 0;
            break;
        }
        case KeyKind::Operator:
            op = key;
            op_start = cursor;
            if (visible_mark) {
                target = visible_mark;
                count = 0;
                entry = &key_table[selection_by_lines ? 'V' : 'v'];
            }
            break;
        case KeyKind::LineOperator:
            op = key;
            op_start = cursor;
            fetch_current(mark_line(cursor));
            if (current_length > 0) {
                entry = &key_table['$'];
                target = std::get<CountedHandler>(entry->handler)(cursor, 0, '$', op);
            } else {
                entry = &key_table['0'];
            }
            count = 0;
            break;
        case KeyKind::Zero:
            if (count) count = count < COUNT_LIMIT ? count * 10 : count;
            else target = line_start(cursor);
            break;
        case KeyKind::Digit:
            count = count < COUNT_LIMIT ? count * 10 + (key - '0') : count;
            break;
        case KeyKind::TextArg:
            // The count is not kept for the next command: a search does not use it.
            count = 0;
            target = run_text_arg(key, std::get<TextArgHandler>(entry->handler));
            break;
        case KeyKind::WordArg: {
            const char* word = word_at_cursor(cursor);
            target = word ? std::get<WordArgHandler>(entry->handler)(word, cursor, count) : 0;
            count = 0;
            break;
        }
        }

        if (edit_mode != VISUAL_MODE || stop_requested()) break;

        std::uint16_t flags = entry->flags | extra_move_flags;
        bool complete = op && ((entry->flags & KF_MOVE) || visible_mark) && !count;
        if (complete) target = adjust_move(cursor, target, flags);
        else if (entry->kind == static_cast<unsigned char>(KeyKind::Operator)) target = adjust_move(cursor, target, KF_MUST_MOVE);
        else target = adjust_move(cursor, target, flags | KF_MUST_MOVE);

        if (!op) {
            if (target) cursor = target;
            continue;
        }
        if (!complete) continue;

        visible_mark = 0;
        const KeyEntry& op_entry = key_table[op];
        if (!target || !has_handler(op_entry)) {
            op = 0;
            count = 0;
            continue;
        }
        cursor = op_start;
        Mark start, end;
        operator_range(op_start, target, entry->flags, entry->flags | op_entry.flags | extra_move_flags,
                       start, end);
        Mark result = std::get<OperatorHandler>(op_entry.handler)(start, end);
        if (edit_mode == VISUAL_MODE) {
            cursor = adjust_move(cursor, cursor, KF_MUST_MOVE);
            cursor = adjust_move(cursor, result, op_entry.flags | KF_MUST_MOVE);
        }
        op = 0;
    }
}

}  // namespace morak
