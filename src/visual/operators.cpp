// Operators and the other visual commands: thin handlers that hand the work to the text
// store, the cut buffers, the ex command handlers or the screen.
#include "visual/operators.h"

#include <cstdio>
#include <cstring>

#include "cut/cut.h"
#include "ex/errlist.h"
#include "ex/file_cmds.h"
#include "ex/parser.h"
#include "ex/tags.h"
#include "extern/extern.h"
#include "main/entry.h"
#include "options/options.h"
#include "screen/keys.h"
#include "screen/message.h"
#include "screen/redraw.h"
#include "store/files.h"
#include "store/modify.h"
#include "store/undo.h"
#include "term/term.h"
#include "visual/loop.h"

namespace morak {

namespace {

constexpr int KEYWORD_SIZE = 132;  // the keyword command's word: 131 characters and the NUL

// Runs an ex command handler on the cursor's line with an argument copied into a buffer the
// handler may change.
void run_ex_handler(void (*handler)(Mark, Mark, int, int, char*), int code, const char* argument) {
    char text[SCRATCH_SIZE];
    std::snprintf(text, sizeof text, "%s", argument);
    handler(cursor, cursor, code, 0, text);
}

}  // namespace

Mark op_delete(Mark start, Mark end) {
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

void redraw_screen() { redraw(0, 0); }

void show_file_status() { run_ex_handler(cmd_file, CODE_FILE, ""); }

void switch_to_ex() {
    move_to_bottom();
    edit_mode = EX_MODE;
}

Mark run_ex_line(Mark, char* text) {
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
        if (get_key(0) == ':') {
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
    char number[16];
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(count > 0 ? count : 1));
    run_ex_handler(cmd_pop, CODE_POP, number);
    return cursor;
}

Mark edit_previous(Mark, std::int32_t, int, int) {
    if (prev_orig_name[0] == '\0') {
        show_message("No previous file");
        return 0;
    }
    std::snprintf(scratch_block, sizeof scratch_block, "%s", prev_orig_name);
    cmd_edit(cursor, cursor, CODE_EDIT, 0, scratch_block);
    return cursor;
}

Mark next_error(Mark, std::int32_t, int, int) {
    run_ex_handler(cmd_errlist, CODE_ERRLIST, "");
    return cursor;
}

Mark toggle_selection(Mark from, std::int32_t, int key, int) {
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
    if (length <= 0 || length >= SCRATCH_SIZE) return 0;
    scratch_block[length] = '\0';
    if (!replace_keys(0, scratch_block, 0)) return 0;
    return from;
}

Mark write_and_quit(Mark from, std::int32_t, int c) {
    if (c != 'Z') return 0;
    move_to_bottom();
    clear_eol();
    run_ex_handler(cmd_quit, CODE_XIT, "");
    return from;
}

Mark tag_lookup(const char* word, Mark, std::int32_t) {
    run_ex_handler(cmd_tag, CODE_TAG, word);
    return cursor;
}

Mark keyword_lookup(const char* word, Mark from, std::int32_t) {
    move_to_bottom();
    for (int i = 0; i < 57; i++) out_char('-');
    out_char('\n');
    clear_eol();
    flush_output();
    char command[sizeof opt_keywordprg + KEYWORD_SIZE];
    std::snprintf(command, sizeof command, "%s %.131s", opt_keywordprg, word);
    unsigned char kept_warn = opt_warn;
    opt_warn = 0;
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
