// Movement handlers: targets computed from the cursor, a count and a key.
#include "visual/moves.h"

#include "screen/message.h"
#include "store/blocks.h"
#include "store/modify.h"

namespace morak {

Mark move_to_mark(Mark, std::int32_t, int c) {
    if (c == '\'' || c == '`') return context_mark ? context_mark : make_mark(1, 0);
    if (c < 'a' || c > 'z') return 0;
    if (!marks[c - 'a']) {
        show_message("mark '%c is unset", c);
        return 0;
    }
    return marks[c - 'a'];
}

Mark move_lines(Mark from, std::int32_t count, int key, int) {
    std::int64_t line = mark_line(from);
    std::int64_t n = count > 0 ? count : 1;
    switch (key) {
    case 'k': case 0x10: case '-': line -= n; break;
    case 'j': case 0x0A: case 0x0D: case 0x0E: case '+': line += n; break;
    case '_': line += n - 1; break;
    default: return 0;
    }
    if (line < 1 || line > line_count) return 0;
    return make_mark(static_cast<std::int32_t>(line), mark_offset(from));
}

}  // namespace morak
