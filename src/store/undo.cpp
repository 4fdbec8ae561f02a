// Change brackets and undo: the block map at the start of each outermost change is written
// to block 0 of the temp file, and undo swaps it with the current one.
#include "store/undo.h"

#include <cstring>
#include <utility>

#include "platform/platform.h"
#include "store/files.h"
#include "store/preserve.h"
#include "term/term.h"

namespace morak {

int          change_depth;                 // open change brackets
std::int32_t undo_line_index[MAX_BLOCKS];  // line_index at the start of the last change
Mark         undo_marks[NUM_MARKS];        // marks at the start of the last change
std::int32_t undo_line_count;              // line_count at the start of the last change
Mark         undo_cursor;                  // cursor at the start of the last change

void begin_change(int for_undo) {
    // A nested bracket only counts.
    if (change_depth++ > 0) return;
    // Without a temp file there is no text to protect yet.
    if (temp_fd >= 0) {
        // What the last change wrote is committed before a new header names it.
        header_committed = false;
        block_sync();
        garbage();
        if (file_write_at(temp_fd, block_map, BLOCK_SIZE, 0) != BLOCK_SIZE) {
            show_message("Trouble writing header to tmp file");
            preserve_and_exit(0);
        }
        temp_written = true;
        header_committed = false;
    }
    if (for_undo == 0) {
        std::memcpy(undo_line_index, line_index, sizeof line_index);
        std::memcpy(undo_marks, marks, sizeof marks);
        undo_line_count = line_count;
    } else {
        std::swap(undo_line_index, line_index);
        std::swap(undo_marks, marks);
        std::swap(undo_line_count, line_count);
    }
    undo_cursor = cursor;
}

void end_change() {
    if (change_depth > 1) {
        change_depth--;
        return;
    }
    if (--change_depth < 0) {
        change_depth = 0;
        return;
    }
    if (change_depth > 0) return;
    // The blocks the change left on their way to the file, and the bytes its cuts stashed,
    // go out now in a few large writes.
    block_write_pending();
    if (mark_line(cursor) > line_count) cursor = make_mark(line_count, 0);
    if (text_changed) file_flags |= FILE_MODIFIED | FILE_UNDOABLE;
}

void abort_change() {
    if (change_depth > 0) {
        change_depth = 1;
        end_change();
    }
    if (edit_mode == VISUAL_EX_MODE) edit_mode = VISUAL_MODE;
    if (edit_mode == VISUAL_MODE) redraw_all();
}

int undo() {
    if (!(file_flags & FILE_UNDOABLE)) {
        show_message("You haven't modified this file yet.");
        return 0;
    }
    std::uint16_t old_header[MAX_BLOCKS];
    if (!read_block_at(temp_fd, 0, reinterpret_cast<char*>(old_header)))
        show_message("Trouble rereading the old header from tmp file");

    cursor = undo_cursor;
    // Undo inside an open bracket (a global command) is still a step of its own.
    int outer_depth = change_depth;
    change_depth = 0;
    begin_change(1);
    end_change();
    change_depth = outer_depth;

    block_reset();
    std::memcpy(block_map, old_header, sizeof block_map);
    text_changed = 1;
    change_count++;
    return 1;
}

}  // namespace morak
