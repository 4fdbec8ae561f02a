// The search keys of visual mode.
#include "visual/search.h"

#include <cstdio>

#include "term/term.h"
#include "visual/loop.h"

namespace morak {

namespace {

// A search's result as a move: line-wise for an operator when it went to a line offset.
Mark as_move(Mark target, bool to_line) {
    if (to_line) extra_move_flags |= KF_LINEWISE;
    return target;
}

}  // namespace

Mark search_key_forward(Mark from, char* text) {
    bool to_line = false;
    Mark target = search_forward(from, text, &to_line);
    return as_move(target, to_line);
}

Mark search_key_backward(Mark from, char* text) {
    bool to_line = false;
    Mark target = search_backward(from, text, &to_line);
    return as_move(target, to_line);
}

Mark search_again(Mark from, std::int32_t count, int key, int) {
    move_to_bottom();
    clear_eol();
    int direction = search_forward_dir;
    int forward = key == 'N' ? !direction : direction;
    Mark at = from;
    for (std::int32_t k = at_least_one(count); k > 0 && at; k--) {
        at = forward ? search_forward(at, nullptr) : search_backward(at, nullptr);
    }
    search_forward_dir = direction;
    return at;
}

Mark search_word(const char* word, Mark from, std::int32_t) {
    char text[56];
    std::snprintf(text, sizeof text, "/\\<%.50s\\>", word);
    move_to_bottom();
    out_text(text);
    clear_eol();
    flush_output();
    return search_forward(from, text);
}

}  // namespace morak
