// The mouse in visual command mode: clicks move the cursor, drags make a character
// selection as v does, and the wheel scrolls as Ctrl-E and Ctrl-Y do.
#include "visual/mouse.h"

#include <algorithm>
#include <variant>

#include "options/options.h"
#include "screen/keys.h"
#include "screen/redraw.h"
#include "screen/row.h"
#include "term/term.h"
#include "visual/loop.h"
#include "visual/moves.h"

namespace morak {

namespace {

constexpr int CTRL_E = 0x05, CTRL_Y = 0x19;

Mark press_at = 0;   // where the left button went down; 0 when no drag can start

// The last screen row that shows a line of the text.
int last_text_row() {
    return static_cast<int>(std::min<std::int64_t>(screen_rows - 2, std::int64_t{line_count} - top_line));
}

// The wheel: the scroll command of the key, three lines at a time.
void scroll_by_wheel(int key) {
    const KeyEntry& entry = key_table[key];
    Mark target = std::get<CountedHandler>(entry.handler)(cursor, WHEEL_LINES, key, 0);
    cursor = adjust_move(cursor, target, entry.flags | KF_MUST_MOVE);
}

// The pointer moved to, or was let go at, a cell during a drag: the selection runs from the
// press to there. Below the text the drag reaches the last line shown.
void drag_to(int column, int row) {
    Mark at = mouse_position(column, std::clamp(row, 0, std::max(last_text_row(), 0)));
    if (!at) return;
    if (!visible_mark && at != press_at) {
        visible_mark = press_at;
        selection_by_lines = 0;
    }
    if (visible_mark) cursor = adjust_move(cursor, at, KF_MUST_MOVE);
}

}  // namespace

Mark mouse_position(int column, int row) {
    if (row < 0 || row > screen_rows - 2 || column < 0 || column >= screen_cols) return 0;
    std::int64_t line = std::int64_t{top_line} + row;
    if (line < 1 || line > line_count) return 0;
    int text_column = std::max(column - (opt_number ? NUMBER_WIDTH : 0), 0);
    return column_position(static_cast<std::int32_t>(line), left_col + text_column, false);
}

void mouse_command() {
    const MouseReport& m = mouse_event;
    switch (m.action) {
    case MOUSE_PRESS: {
        if (m.button != 0) return;
        press_at = 0;
        Mark at = mouse_position(m.column, m.row);
        if (!at) return;
        visible_mark = 0;   // a click ends a selection
        cursor = adjust_move(cursor, at, KF_MUST_MOVE);
        press_at = cursor;
        return;
    }
    case MOUSE_DRAG:
        if (press_at && m.button == 0) drag_to(m.column, m.row);
        return;
    case MOUSE_RELEASE:
        if (press_at) drag_to(m.column, m.row);
        press_at = 0;
        return;
    case MOUSE_WHEEL_UP:
        scroll_by_wheel(CTRL_Y);
        return;
    case MOUSE_WHEEL_DOWN:
        scroll_by_wheel(CTRL_E);
        return;
    case MOUSE_NONE:
        return;
    }
}

void end_mouse_drag() { press_at = 0; }

}  // namespace morak
