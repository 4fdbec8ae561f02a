// The visual main loop and the state it shares with the ex parser and input mode.
#include "visual/loop.h"

#include "main/entry.h"
#include "screen/message.h"
#include "store/blocks.h"

namespace morak {

std::uint16_t extra_move_flags = 0;
std::int32_t u_line_number = 0;
char u_line_text[2049];

namespace {

constexpr int WORD_SIZE = 132;  // the word under the cursor: 131 bytes and the NUL

char word_buffer[WORD_SIZE];

}  // namespace

const char* word_at_cursor(Mark m) {
    std::int32_t line = mark_line(m);
    if (line < 1 || line > line_count) return nullptr;
    fetch_current(line);
    int offset = mark_offset(m);
    if (offset >= current_length || !is_word(current_text[offset])) return nullptr;
    while (offset > 0 && is_word(current_text[offset - 1])) offset--;
    int n = 0;
    while (n < WORD_SIZE - 1 && is_word(current_text[offset + n])) {
        word_buffer[n] = current_text[offset + n];
        n++;
    }
    word_buffer[n] = '\0';
    return word_buffer;
}

void visual_loop() {
    // Until the full-screen loop exists, a visual start continues as a line editor.
    edit_mode = EX_MODE;
    show_message("Visual mode is not available; continuing in ex mode");
}

}  // namespace morak
