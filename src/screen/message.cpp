// The message line: messages, "[More...]", the bell, the mode indicator and ruler, and the
// line editor of the bottom row on which ex lines, patterns and ex-mode text are typed.
#include "screen/message.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cut/cut.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/digraph.h"
#include "screen/history.h"
#include "screen/keys.h"
#include "screen/redraw.h"
#include "screen/row.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "store/lines.h"
#include "term/term.h"

namespace morak {

char          message_text[MESSAGE_SIZE];  // the latest formatted message
unsigned char message_pending;             // message_text waits for the next key read
unsigned char ex_line_overflow;            // read_ex_line refused bytes of its last line
StatusMemory  status_memory;               // what the mode indicator was drawn for

namespace {

constexpr int CTRL_D = 0x04, BS = 0x08, TAB = 0x09, LF = 0x0A, CR = 0x0D, CTRL_O = 0x0F,
              CTRL_P = 0x10, CTRL_U = 0x15, CTRL_V = 0x16, CTRL_W = 0x17, ESC = 0x1B;

const char* const mode_names[] = {"Command", " Input ", "Replace", "Replc 1",
                                  "Buffer ", " Mark  ", "Dest Ch"};
const int mode_contexts[] = {KEY_CTX_VISUAL,      KEY_CTX_INPUT,       KEY_CTX_REPLACE,
                             KEY_CTX_REPLACE_ONE, KEY_CTX_BUFFER_NAME, KEY_CTX_MARK_NAME,
                             KEY_CTX_DEST_CHAR};

constexpr int RULER_CONTEXTS = KEY_CTX_VISUAL | KEY_CTX_INPUT | KEY_CTX_REPLACE;
constexpr int STATUS_WIDTH   = 22;  // the ruler starts this many columns from the right edge

// A message or a clearing of the bottom row wipes the mode indicator and the ruler there.
bool status_wiped;      // they are to be drawn again
int  message_end;       // column after the message drawn since the last show_status; 0 none
char shown_ruler[40];   // the ruler text the bottom row shows; "" none
int  shown_learn;       // the recording letter it shows (ruler off); 0 none

void wipe_status() {
    status_wiped = true;
    shown_ruler[0] = '\0';
    shown_learn = 0;
}

bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

// What read_ex_line shows of the typed line; a script in batch mode is not shown.
void echo(int c) {
    if (!batch_mode) out_char(c);
}

void send_backspaces(int count) {
    while (count-- > 0) echo(BS);
}

// After a '#' was read: 1 for Up, -1 for Down when the '#' began the keyboard's code of that
// key, whose two bytes arrive from one console read; the code's second byte is taken. A '#'
// typed on its own or pushed into the queue as text (^P, maps, macros) is 0: a plain '#'.
int history_step(bool from_console) {
    if (!from_console || fill_pos - read_pos != 1) return 0;
    char code = key_queue[read_pos];
    if (code != 'H' && code != 'P') return 0;
    get_key(KEY_CTX_RAW);
    return code == 'H' ? 1 : -1;
}

}  // namespace

void deliver_message(const char* text, bool clears) {
    if (edit_mode == VISUAL_MODE && message_pending) get_key(KEY_CTX_MESSAGE);
    // A message that visual mode left waiting comes out before this one, not lost.
    else if (message_pending) finish_message();
    std::snprintf(message_text, sizeof message_text, "%s", text);
    if (batch_mode) {
        if (message_text[0]) batch_message(shown_text(message_text).c_str());
        return;
    }
    if (edit_mode == VISUAL_MODE) {
        message_pending = !clears;
        return;
    }
    put_text(message_text);
    out_char(LF);
    line_output_done();
}

void show_answer(const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (!batch_mode) {
        show_message_v(format, args);
        va_end(args);
        return;
    }
    char text[MESSAGE_SIZE];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    put_text(text);
    out_char(LF);
    line_output_done();
}

void status_row_cleared() {
    status_memory = StatusMemory{};
    wipe_status();
}

int show_pending_message() {
    if (!message_pending) return 0;
    move_to_bottom();
    const int length = int(std::strlen(message_text));
    // On the visual screen the message keeps off the last column of the bottom row, which
    // would scroll the screen; elsewhere it is a line of output and may wrap. It is cut
    // between characters.
    int room = edit_mode == VISUAL_MODE ? std::max(screen_cols - 3, 0) : text_width(message_text);
    int shown = 0, columns = 0;
    while (shown < length) {
        int w = char_width_at(message_text, length, shown, columns, SHOW_RAW_CONTROLS);
        if (columns + w > room) break;
        columns += w;
        shown += char_len_at(message_text, length, shown);
    }
    if (message_text[0]) {
        standout_on();
        out_char(' ');
        for (int i = 0; i < shown; i += char_len_at(message_text, length, i))
            put_char_at(message_text, length, i, 0, SHOW_RAW_CONTROLS);
        out_char(' ');
        standout_off();
    }
    clear_eol();
    message_pending = 0;
    wipe_status();
    message_end = message_text[0] ? columns + 2 : 0;
    return 1;
}

void show_more_prompt() {
    constexpr int MORE_WIDTH = 9;  // "[More...]"
    // After a long message the prompt takes the end of the row, where it is seen.
    if (message_end + MORE_WIDTH > screen_cols - 1) move_to(screen_cols - 1 - MORE_WIDTH, screen_rows - 1);
    out_text("[More...]");
}

void finish_message() {
    if (!message_pending) return;
    show_pending_message();
    out_char(LF);
}

void end_output_line() {
    if (std::memchr(output_buffer, LF, output_fill)) ex_output_started = 1;
    if (opt_exrefresh) {
        flush_output();
    } else {
        flush_if_full();
    }
    if (edit_mode != VISUAL_MODE && opt_more) message_pending = 0;
}

void ring_bell() {
    if (batch_mode) {
        // No terminal to ring.
    } else if (opt_flash && has_visual_bell()) {
        visual_bell();
    } else if (opt_errorbells) {
        console_write("\a", 1);
    }
    discard_keys();
}

void show_status(int context) {
    if (has_cursor_shapes() && context != cursor_shape) {
        if (context == KEY_CTX_VISUAL) set_cursor_shape(SHAPE_COMMAND);
        else if (context == KEY_CTX_EXLINE) set_cursor_shape(SHAPE_EX_LINE);
        else if (context == KEY_CTX_INPUT) set_cursor_shape(SHAPE_INPUT);
        else if (context == KEY_CTX_REPLACE) set_cursor_shape(SHAPE_REPLACE);
        cursor_shape = context;
    }
    int inputting = (context & KEY_CTX_VISUAL) ? 0 : 1;
    // The indicator and the ruler are drawn over a message just shown only when they leave
    // it whole; otherwise they come back at the next key read.
    bool hold = message_end > screen_cols - STATUS_WIDTH;
    message_end = 0;
    if (opt_showmode && (context & KEY_CTX_SHOWN)) {
        redraw(cursor, inputting);
        StatusMemory now{context, top_line, left_col, line_count};
        bool same = now.context == status_memory.context && now.top_line == status_memory.top_line &&
                    now.left_col == status_memory.left_col && now.line_count == status_memory.line_count;
        if (!hold && (!same || status_wiped)) {
            status_memory = now;
            int i = 0;
            while (!(context & mode_contexts[i])) i++;
            move_to(screen_cols - 10, screen_rows - 1);
            standout_on();
            out_text(mode_names[i]);
            standout_off();
        }
    }
    if ((context & RULER_CONTEXTS) && !hold) {
        if (opt_ruler) {
            redraw(cursor, inputting);
            std::int32_t line = mark_line(cursor);
            const char* text = "";
            if (line >= 1 && line <= line_count) {
                fetch_current(line);
                text = current_text;
            }
            int column = mark_to_column(cursor, text,
                                        (context & (KEY_CTX_INPUT | KEY_CTX_REPLACE)) ? 1 : 0) + 1;
            char ruler[sizeof shown_ruler];
            if (learn_name)
                std::snprintf(ruler, sizeof ruler, "%7ld%c%-4d", long(line), learn_name, column);
            else
                std::snprintf(ruler, sizeof ruler, "%7ld,%-4d", long(line), column);
            // What the row shows already is not sent again.
            if (std::strcmp(ruler, shown_ruler) != 0) {
                move_to(screen_cols - STATUS_WIDTH, screen_rows - 1);
                out_text(ruler);
                std::memcpy(shown_ruler, ruler, sizeof ruler);
            }
        } else if (learn_name != shown_learn) {
            move_to(screen_cols - 15, screen_rows - 1);
            out_char(learn_name ? learn_name : ' ');
            shown_learn = learn_name;
        }
    }
    if ((context & KEY_CTX_SHOWN) && !hold) status_wiped = false;
    if (context & KEY_CTX_SHOWN) redraw(cursor, (context & KEY_CTX_NOT_TYPING) ? 0 : 1);
    flush_output();
}

int read_ex_line(int prompt, char* buffer, int size) {
    unsigned char widths[2048];  // display width of every stored byte
    if (size > int(sizeof widths)) size = int(sizeof widths);
    int n = 0;
    int column = 0;
    bool quoted = false;
    bool dropping_marks = false;
    int erased = 0;  // the byte the last erase removed, for digraphs; 0 none
    ex_line_overflow = 0;
    // Up and Down replace the line by one of the prompt's history; its bytes are then stored
    // one by one as literal keys. Lines from a script are not typed: no history off a terminal.
    int kind = batch_mode ? -1 : history_kind(prompt);
    int back = 0;               // places back in the history; 0: the line as typed
    char typed_line[2048];      // the line as typed before the first Up
    const char* recall = "";    // bytes of a recalled line not yet stored

    move_to_bottom();
    wipe_status();
    if (prompt) {
        echo(prompt);
        column = 1;
    }
    int prompt_width = column;
    clear_eol();
    flush_output();

    auto store = [&](int byte, int width) {
        buffer[n] = char(byte);
        widths[n++] = static_cast<unsigned char>(width);
        column += width;
    };
    // Stores the bytes of one typed character and shows it; combining marks join the
    // character before them on the screen too.
    auto store_char = [&](const char* bytes, int count) {
        int first = n;
        for (int k = 0; k < count; ++k) store(static_cast<unsigned char>(bytes[k]), 0);
        if (char_start(buffer, n, first) < first) {
            if (!batch_mode) out_cell(bytes, count, 0);
            return;
        }
        int w = batch_mode ? char_width_at(buffer, n, first, column)
                           : put_char_at(buffer, n, first, column);
        widths[first] = static_cast<unsigned char>(w);
        column += w;
    };
    // Removes the last character, sending a BS for every column it took.
    auto erase_last = [&](bool remember) {
        int start = char_start(buffer, n, n - 1);
        if (remember) erased = static_cast<unsigned char>(buffer[n - 1]);
        int w = 0;
        for (int k = start; k < n; ++k) w += widths[k];
        send_backspaces(w);
        column -= w;
        n = start;
    };
    auto last_is_blank = [&]() {
        return char_start(buffer, n, n - 1) == n - 1 && is_space_or_tab(buffer[n - 1]);
    };
    int pending = -1;  // a key read as part of a character that it did not belong to
    auto erase_all = [&]() {
        ex_line_overflow = 0;
        while (n > 0) erase_last(false);
        clear_eol();
        column = prompt_width;
    };
    auto end_line = [&]() {
        clear_eol();
        flush_output();
        buffer[n] = 0;
        if (kind >= 0 && !ex_line_overflow) history_add(kind, buffer, n);
        return n;
    };

    for (;;) {
        auto next_key = [&]() {
            return (quoted || edit_mode == EX_MODE) ? get_key(KEY_CTX_RAW)
                                                    : get_key(KEY_CTX_EXLINE, buffer, n);
        };
        buffer[n] = 0;
        bool recalled = *recall != 0;
        bool from_console = read_pos >= fill_pos;
        int key = recalled ? static_cast<unsigned char>(*recall++)
                : pending >= 0 ? pending
                               : next_key();
        pending = -1;
        if (!recalled && (dropping_marks || (key == CTRL_O && !quoted))) {
            key = quoted ? get_key(KEY_CTX_RAW) : get_key(KEY_CTX_EXLINE);
            if (key == CTRL_V) dropping_marks = true;
        }
        // Ctrl-C abandons the line; the key that ended the wait is no part of it.
        if (interrupt_pending()) return -1;
        bool composed = false;  // the key is a digraph's result: one byte, whatever its value
        if (!recalled && opt_digraph && erased && key != BS) {
            int typed = key;
            key = digraph_lookup(erased, key);
            composed = key != typed;
            erased = 0;
        }
        key &= 0xFF;
        bool literal = (quoted && key != LF) || recalled;

        // Once bytes were refused, ESC and ^D are refused too: in the rest of a script line
        // that was too long they must not end the line early and let its tail run.
        if (!literal && ex_line_overflow && (key == ESC || key == CTRL_D)) {
            ring_bell();
            continue;
        }
        if (!literal) {
            switch (key) {
                case CTRL_D:
                    return -1;
                case BS: {
                    if (n == 0) return -1;
                    ex_line_overflow = 0;  // the line is being edited: what is shown runs
                    erase_last(true);
                    clear_eol();
                    continue;
                }
                case LF:
                case CR:
                case ESC:
                    return end_line();
                case CTRL_P: {
                    char text[2048];
                    int length = cut_buffer_text(0, text, sizeof text);
                    if (length >= 1 && length <= 2047) {
                        text[length] = 0;
                        replace_keys(0, text, 0);
                    }
                    continue;
                }
                case CTRL_U:
                    erase_all();
                    continue;
                case CTRL_V:
                    echo('^');
                    echo(BS);
                    quoted = true;
                    continue;
                case CTRL_W:
                    if (n == 0) return -1;
                    ex_line_overflow = 0;
                    while (n > 0 && last_is_blank()) erase_last(true);
                    while (n > 0 && !last_is_blank()) erase_last(true);
                    clear_eol();
                    continue;
                case '#': {
                    int step = kind >= 0 ? history_step(from_console) : 0;
                    if (step == 0) break;  // a plain '#'
                    int to = back + step;
                    const char* line = to == 0 ? typed_line : history_line(kind, to);
                    if (to < 0 || !line) {
                        ring_bell();
                        continue;
                    }
                    if (back == 0) {
                        std::memcpy(typed_line, buffer, std::size_t(n));
                        typed_line[n] = 0;
                    }
                    back = to;
                    erase_all();
                    erased = 0;
                    recall = line;
                    continue;
                }
            }
        }

        if (quoted) {
            echo(' ');
            echo(BS);
        }
        // A character of several bytes is taken or refused whole, so that the rest of a
        // refused one is never run as an editing key. In the two-byte mode a line end is
        // never a second half: the first byte stays as typed and the line ends there.
        char bytes[CHAR_MAX_BYTES] = {char(key)};
        int count = 1;
        bool ends_line = false;
        if (composed) {
            count = digraph_text(key, bytes);
        } else if (is_lead_byte(key)) {
            CharSplitter chars;
            chars.starts(key);
            while (chars.left > 0) {
                // A recalled line that ends inside a character leaves it cut short.
                if (recalled && !*recall) break;
                int next = recalled ? static_cast<unsigned char>(*recall++)
                                    : (quoted ? get_key(KEY_CTX_RAW) : get_key(KEY_CTX_EXLINE)) & 0xFF;
                if (!opt_utf8 && (next == LF || next == CR)) {
                    ends_line = true;
                    break;
                }
                if (chars.starts(next)) {  // not part of this character: the next key
                    if (recalled) --recall;
                    else pending = next;
                    break;
                }
                bytes[count++] = char(next);
            }
        }
        int room = size - 1 - n;
        // A refused byte still uses up a ^V: otherwise a full line would take every later
        // key literally and even RETURN could not end it.
        if (room < count) {
            ring_bell();
            ex_line_overflow = 1;
            recall = "";  // a recalled line too long here is refused at the first byte
        } else if (key == TAB && !quoted) {
            int w = tab_width(column);
            for (int i = 0; i < w; i++) echo(' ');
            store(key, w);
        } else if (count == 1 && (key < 0x20 || key == 0x7F)) {
            echo('^');
            echo(key == 0x7F ? '?' : key + 0x40);
            store(key, 2);
        } else {
            store_char(bytes, count);
        }
        if (ends_line) return end_line();
        quoted = false;
        dropping_marks = false;
    }
}

}  // namespace morak
