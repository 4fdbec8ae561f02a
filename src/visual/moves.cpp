// Movement handlers: targets computed from the cursor, a count and a key. Characters are
// stepped over only through the store's character rules (byte_kind, char_bytes, back_bytes).
#include "visual/moves.h"

#include <algorithm>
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
#include "store/modify.h"
#include "term/term.h"
#include "visual/loop.h"

namespace morak {

namespace {

constexpr int CTRL_B = 0x02, CTRL_D = 0x04, CTRL_E = 0x05, CTRL_F = 0x06, CTRL_H = 0x08,
              CTRL_U = 0x15, CTRL_X = 0x18, CTRL_Y = 0x19, CTRL_UNDERSCORE = 0x1F;

// What the find commands f, F, t, T remember for ";" and ",".
struct FindMemory {
    int key     = 0;  // the last of f, F, t, T; 0 before the first
    int reverse = 0;  // its mirror image
    int c       = 0;  // the character looked for (its first byte)
    int more    = 0;  // bytes of it after the first
    char rest[3]{};   // those bytes (the second byte of a two-byte character, or UTF-8's)
};

FindMemory find_memory;
int        bracket_key;  // the second key of the last "[" or "]", for "."

// A Mark for a line number that may lie outside the text: lines before line 1 become line 1,
// lines after the last become the line after it (or the end of the last line when no line
// number is left after it), so that adjust_move sees which side was passed.
Mark clamped_mark(std::int64_t line, int offset) {
    if (line < 1) return make_mark(1, 0);
    if (line > line_count) {
        if (line_count >= MAX_LINES) return make_mark(line_count, END_OF_LINE);
        return make_mark(line_count + 1, 0);
    }
    return make_mark(static_cast<std::int32_t>(line), offset);
}

// Word classes of the character at a character's first byte.
enum CharClass { CLASS_END, CLASS_BLANK, CLASS_WORD, CLASS_MULTI, CLASS_PUNCT };

CharClass class_at(const char* text, int i) {
    if (text[i] == '\0') return CLASS_END;
    // A letter of UTF-8 text is a word character; other characters of several bytes, and the
    // two-byte mode's characters, are words of their own kind.
    if (byte_kind(text + i, 0) == 1)
        return opt_utf8 && word_char_at(text, NUL_ENDED, i) ? CLASS_WORD : CLASS_MULTI;
    if (is_blank(text[i])) return CLASS_BLANK;
    if (is_word(text[i])) return CLASS_WORD;
    return CLASS_PUNCT;
}

// Whether a character of class c continues a word of class word: blank-delimited words
// (big) take every non-blank character.
bool continues_word(CharClass c, CharClass word, bool big) {
    if (c == CLASS_END || c == CLASS_BLANK) return false;
    return big || c == word;
}

// Offset of the character before byte offset `offset` of the current line `line`.
int previous_char(std::int32_t line, int offset) {
    return offset - back_bytes(make_mark(line, offset), 1);
}

// Offset after the character at `offset` of line, which becomes the current line; the offset
// itself at the line's end.
int next_char(std::int32_t line, int offset) {
    int after = offset + char_bytes(make_mark(line, offset), 1);
    return after < current_length ? after : current_length;
}

// The display column where the character at `offset` of the current line `line` starts.
int column_at(std::int32_t line, int offset) {
    return mark_to_column(make_mark(line, offset), current_text, 1);
}

// Skips blanks and line ends forward from (line, pos) in the current line. Stops at the
// first non-blank; at a line end instead when stop_at_end (returns true there); false with
// line past the last line when the text ends first (or an interrupt stops the scan).
bool skip_blanks_forward(std::int32_t& line, int& pos, bool stop_at_end) {
    for (;;) {
        while (class_at(current_text, pos) == CLASS_BLANK) pos++;
        if (pos < current_length) return true;
        if (stop_at_end) return true;
        if (line >= line_count || stop_requested()) {
            line = line_count + 1;
            return false;
        }
        fetch_current(++line);
        pos = 0;
    }
}

// One step of the sentence and bracket scans: a byte forward or backward across line ends.
// False at the end of the text, with the position set to the end of the last line or the
// text's start; also when an interrupt stops the scan.
bool step_byte(std::int32_t& line, int& pos, int direction) {
    if (direction > 0) {
        pos++;
        while (pos >= current_length) {
            if (line >= line_count || stop_requested()) {
                pos = END_OF_LINE;
                return false;
            }
            fetch_current(++line);
            pos = 0;
        }
        return true;
    }
    pos--;
    while (pos < 0) {
        if (line <= 1 || stop_requested()) {
            pos = 0;
            return false;
        }
        fetch_current(--line);
        pos = current_length - 1;
    }
    return true;
}

// A sentence ends at byte pos of text: ".", "?" or "!", any closing brackets and quotes, then
// the line's end or two spaces.
bool sentence_end(const char* text, int pos) {
    if (!std::strchr(".?!", text[pos]) || text[pos] == '\0') return false;
    int q = pos + 1;
    while (text[q] != '\0' && std::strchr(")]\"", text[q])) q++;
    return text[q] == '\0' || (text[q] == ' ' && text[q + 1] == ' ');
}

// A line that starts one of the macros of list (pairs of letters; a pair whose second letter
// is a space names a one-letter macro).
bool is_macro_line(const char* text, const char* list) {
    if (text[0] != '.') return false;
    for (const char* p = list; p[0] != '\0' && p[1] != '\0'; p += 2) {
        if (text[1] != p[0]) continue;
        if (p[1] == ' ' ? text[2] == '\0' : text[2] == p[1]) return true;
    }
    return false;
}

// "{", "}" (paragraphs) and "<", ">" (sections) for count units.
Mark paragraph_or_section(Mark from, std::int32_t count, int key, bool set_flags) {
    int direction = key == '{' || key == '<' ? -1 : 1;
    bool sections = key == '<' || key == '>';
    char boundary = sections ? '{' : '\0';
    const char* macros = sections ? opt_sections : opt_paragraphs;
    std::int32_t line = mark_line(from);
    std::int32_t stop = direction < 0 ? 1 : line_count;
    if (!sections) {
        stop = mark_line(paragraph_or_section(from, 1, direction < 0 ? '<' : '>', false));
        if (set_flags && direction > 0) {
            fetch_current(line);
            int before = mark_offset(from);
            int i = 0;
            while (i < before && i < current_length && (current_text[i] == ' ' || current_text[i] == '\t')) i++;
            if (i >= before) extra_move_flags |= KF_LINEWISE;
        }
    }
    for (std::int32_t k = at_least_one(count); k > 0 && line != stop && !stop_requested(); k--) {
        std::int32_t start = line;
        while (line != stop && fetch_line(line)[0] == boundary) line += direction;
        for (;;) {
            if (line != start && is_macro_line(fetch_line(line), macros)) break;
            if (line == stop || stop_requested()) break;
            line += direction;
            if (fetch_line(line)[0] == boundary || line == stop) break;
        }
    }
    if (line < line_count) return make_mark(line, 0);
    return make_mark(line_count, END_OF_LINE);
}

// f, F, t, T for count characters; remembers the command unless it repeats one.
Mark find_char(Mark from, std::int32_t count, int which, int c, bool repeating) {
    static constexpr const char* reverse_of = "FfTt";
    int index = static_cast<int>(std::strchr("fFtT", which) - "fFtT");
    // The character looked for: its first byte, and the rest of a character of several
    // bytes, read raw unless the command is repeated.
    FindMemory memory{which, reverse_of[index], c};
    if (is_lead_byte(c) && (repeating || dot_repeat)) {
        memory.more = find_memory.more;
        std::memcpy(memory.rest, find_memory.rest, sizeof memory.rest);
    } else if (is_lead_byte(c)) {
        CharSplitter chars;
        chars.starts(c);
        while (chars.left > 0 && memory.more < static_cast<int>(sizeof memory.rest)) {
            int b = get_key(KEY_CTX_RAW) & 0xFF;
            if (chars.starts(b)) break;  // no part of the character: it ends short
            memory.rest[memory.more++] = static_cast<char>(b);
        }
    }
    find_memory = memory;

    std::int32_t line = mark_line(from);
    int pos = offset_on_line(from);
    const char* t = current_text;
    auto matches = [&](int p) {
        if (static_cast<unsigned char>(t[p]) != (c & 0xFF)) return false;
        for (int k = 0; k < memory.more; k++)
            if (p + 1 + k >= current_length || t[p + 1 + k] != memory.rest[k]) return false;
        return true;
    };
    bool forward = which == 'f' || which == 't';
    for (std::int32_t k = at_least_one(count); k > 0; k--) {
        do {
            if (forward) {
                if (pos >= current_length) return 0;
                pos = next_char(line, pos);
                if (pos >= current_length) return 0;
            } else {
                if (pos <= 0) return 0;
                pos = previous_char(line, pos);
            }
        } while (!matches(pos));
    }
    if (which == 't') pos = previous_char(line, pos);
    if (which == 'T') pos = next_char(line, pos);
    return make_mark(line, pos);
}

// A byte of the current line that belongs to the character before it (a bracket byte there
// is text, not a bracket).
bool second_byte(int pos) { return byte_kind(current_text, pos) == 2; }

// The partner of a bracket and the direction in which it lies.
int bracket_partner(char c, int& direction) {
    const char* brackets = "()[]{}";
    const char* p = std::strchr(brackets, c);
    int i = static_cast<int>(p - brackets);
    direction = i % 2 == 0 ? 1 : -1;
    return brackets[i + direction];
}

}  // namespace

Mark column_position(std::int32_t line, int column, bool past_end) {
    fetch_current(line);
    int i = 0;
    while (current_text[i] != '\0') {
        int after = next_char(line, i);
        if (column_at(line, after) > column) return make_mark(line, i);
        i = after;
    }
    if (i > 0 && !past_end) i -= back_bytes(make_mark(line, i), 1);
    return make_mark(line, i);
}

int offset_on_line(Mark m) {
    fetch_current(mark_line(m));
    return std::min(mark_offset(m), current_length);
}

int first_nonblank(std::int32_t line) {
    fetch_current(line);
    int i = 0;
    while (current_text[i] == ' ' || current_text[i] == '\t') i++;
    return i;
}

Mark move_left(Mark from, std::int32_t count, int, int) {
    return from - back_bytes(from, at_least_one(count));
}

Mark move_right(Mark from, std::int32_t count, int, int op) {
    int distance = char_bytes(from, at_least_one(count));
    if (op) distance--;  // the operator's KF_INCLUSIVE adds it back
    if (mark_offset(from) + distance < current_length) return from + distance;
    return 0;
}

Mark move_to_line(Mark, std::int32_t count, int, int) {
    std::int32_t line = count > 0 ? count : line_count;
    if (line > line_count) {
        show_message("Only %ld lines", static_cast<long>(line_count));
        return 0;
    }
    return make_mark(line, 0);
}

Mark move_first_nonblank(Mark from, std::int32_t, int, int) {
    return make_mark(mark_line(from), first_nonblank(mark_line(from)));
}

Mark move_end_of_line(Mark from, std::int32_t, int, int) {
    return make_mark(mark_line(from), END_OF_LINE);
}

Mark move_to_column(Mark from, std::int32_t count, int key, int) {
    std::int64_t target = key == '|' ? at_least_one(count)
                                     : (count > 0 ? count : opt_columns.value) + std::int64_t{left_col};
    std::int32_t line = mark_line(from);
    if (target <= 1) return make_mark(line, 0);
    fetch_current(line);
    int i = 0;
    while (current_text[i] != '\0' && column_at(line, i) < target - 1) i = next_char(line, i);
    if (current_text[i] == '\0') return make_mark(line, END_OF_LINE);
    return make_mark(line, i);
}

Mark move_word_forward(Mark from, std::int32_t count, int key, int op) {
    bool big = key == 'W';
    count = at_least_one(count);
    std::int32_t line = mark_line(from);
    int pos = offset_on_line(from);
    // "cw" on a blank changes just that blank.
    if (count == 1 && op == 'c' && class_at(current_text, pos) == CLASS_BLANK) return from;
    for (std::int32_t k = 1; k <= count; k++) {
        bool last = k == count;
        CharClass word = class_at(current_text, pos);
        if (word != CLASS_END) {
            pos = next_char(line, pos);
            if (word != CLASS_BLANK) {
                while (continues_word(class_at(current_text, pos), word, big)) pos = next_char(line, pos);
            }
        }
        // "cw" leaves the blanks after the word alone.
        if (op == 'c' && last) break;
        if (!skip_blanks_forward(line, pos, last && op)) return make_mark(line_count, END_OF_LINE);
    }
    if (op && pos > 0) pos--;  // the operator's KF_INCLUSIVE adds it back
    return make_mark(line, pos);
}

Mark move_word_backward(Mark from, std::int32_t count, int key, int) {
    bool big = key == 'B';
    std::int32_t line = mark_line(from);
    int pos = offset_on_line(from);
    for (std::int32_t k = at_least_one(count); k > 0; k--) {
        for (;;) {
            if (pos == 0) {
                if (line <= 1 || stop_requested()) return 0;
                fetch_current(--line);
                pos = current_length;
            } else if (class_at(current_text, previous_char(line, pos)) == CLASS_BLANK) {
                pos = previous_char(line, pos);
            } else {
                break;
            }
        }
        pos = previous_char(line, pos);
        CharClass word = class_at(current_text, pos);
        while (pos > 0) {
            int before = previous_char(line, pos);
            if (!continues_word(class_at(current_text, before), word, big)) break;
            pos = before;
        }
    }
    return make_mark(line, pos);
}

Mark move_word_end(Mark from, std::int32_t count, int key, int) {
    bool big = key == 'E';
    std::int32_t line = mark_line(from);
    int pos = offset_on_line(from);
    for (std::int32_t k = at_least_one(count); k > 0; k--) {
        pos = next_char(line, pos);
        if (!skip_blanks_forward(line, pos, false)) return 0;
        CharClass word = class_at(current_text, pos);
        for (;;) {
            int after = next_char(line, pos);
            if (!continues_word(class_at(current_text, after), word, big)) break;
            pos = after;
        }
    }
    return make_mark(line, pos);
}

Mark move_sentence(Mark from, std::int32_t count, int key, int) {
    int direction = key == '(' ? -1 : 1;
    Mark boundary = paragraph_or_section(from, 1, direction < 0 ? '{' : '}', false);
    Mark at = from;
    if (direction < 0 && (at = move_word_backward(from, 1, 'b', 0)) == 0) return 0;
    std::int32_t line = mark_line(at);
    int pos = mark_offset(at);
    fetch_current(line);
    Mark result = 0;
    for (std::int32_t k = at_least_one(count); k > 0 && !result; k--) {
        do {
            if (!step_byte(line, pos, direction)) result = make_mark(line, pos);
        } while (!result && !sentence_end(current_text, pos));
    }
    if (!result) {
        result = move_word_forward(make_mark(line, pos), 1, 'w', 0);
        if (!result) result = make_mark(line_count, END_OF_LINE);
    }
    // The paragraph's edge is as far as a sentence move goes.
    if (direction < 0 ? result < boundary : result > boundary) result = boundary;
    return result;
}

Mark move_paragraph(Mark from, std::int32_t count, int key, int) {
    if (key == '{' || key == '}') return paragraph_or_section(from, count, key, true);
    int second = dot_repeat && bracket_key ? bracket_key : get_key(KEY_CTX_RAW);
    bracket_key = second;
    if (second == key) return paragraph_or_section(from, count, key == '[' ? '<' : '>', true);
    if (second < 'a' || second > 'z') return 0;
    if (key == '[') {
        if (learn_name == second) {
            learn_name = 0;
            learn_key(0);
        }
        learn_name = second;
    } else {
        if (second != learn_name) ring_bell();
        learn_name = 0;
    }
    return from;
}

Mark move_match(Mark from, std::int32_t count, int, int) {
    if (count > 0) {
        if (count > 100) {
            show_message("can only be from 1%% to 100%%");
            return 0;
        }
        return make_mark(count * (line_count - 1) / 100 + 1, 0);
    }
    std::int32_t line = mark_line(from);
    fetch_current(line);
    int pos = mark_offset(from);
    while (pos < current_length && (!std::strchr("()[]{}", current_text[pos]) || second_byte(pos))) pos++;
    if (pos >= current_length) return 0;
    char bracket = current_text[pos];
    int direction;
    char partner = static_cast<char>(bracket_partner(bracket, direction));
    int depth = 1;
    for (;;) {
        if (!step_byte(line, pos, direction)) return 0;
        char c = current_text[pos];
        if ((c != partner && c != bracket) || second_byte(pos)) continue;
        if (c == partner && --depth == 0) return make_mark(line, pos);
        if (c == bracket) depth++;
    }
}

Mark find_forward(Mark from, std::int32_t count, int c) { return find_char(from, count, 'f', c, false); }
Mark find_backward(Mark from, std::int32_t count, int c) { return find_char(from, count, 'F', c, false); }
Mark till_forward(Mark from, std::int32_t count, int c) { return find_char(from, count, 't', c, false); }
Mark till_backward(Mark from, std::int32_t count, int c) { return find_char(from, count, 'T', c, false); }

Mark repeat_find(Mark from, std::int32_t count, int key, int) {
    if (!find_memory.key) {
        show_message("No previous f, F, t, or T command");
        return 0;
    }
    FindMemory kept = find_memory;
    Mark result = find_char(from, count, key == ';' ? kept.key : kept.reverse, kept.c, true);
    find_memory = kept;
    return result;
}

Mark move_screen_line(Mark, std::int32_t count, int key, int) {
    std::int64_t n = at_least_one(count);
    std::int64_t line = top_line;
    switch (key) {
    case 'L': line += screen_rows - n - 1; break;
    case 'M': line += (screen_rows - 1) / 2; break;
    default:  line += n - 1; break;  // H, Ctrl-_
    }
    return clamped_mark(line, 0);
}

Mark scroll_screen(Mark from, std::int32_t count, int key, int) {
    std::int64_t n;
    switch (key) {
    case CTRL_B: case CTRL_F:
        redraw_range(1, LINE_INFINITY, LINE_INFINITY);
        n = at_least_one(count) * std::int64_t{screen_rows - 1} - 2;
        if (n < 1) n = 1;  // a window of one or two rows still moves
        break;
    case CTRL_D: case CTRL_U:
        if (count > 0) {
            n = count < screen_rows - 1 ? count : screen_rows - 1;
            if (n > opt_scroll.max) n = opt_scroll.max;
            if (n < 1) n = 1;
            opt_scroll.value = static_cast<unsigned char>(n);
        } else {
            n = opt_scroll.value;
        }
        break;
    default:  // Ctrl-E, Ctrl-Y
        n = at_least_one(count);
        break;
    }
    unsigned char kept_nearscroll = opt_nearscroll.value;
    opt_nearscroll.value = static_cast<unsigned char>(screen_rows < 255 ? screen_rows : 255);
    Mark place = from;
    auto view_mark = [&](std::int64_t line) {
        fetch_current(static_cast<std::int32_t>(line));
        int offset = mark_offset(place) < current_length ? mark_offset(place) : current_length;
        return make_mark(static_cast<std::int32_t>(line), offset);
    };
    Mark result;
    if (key == CTRL_B || key == CTRL_U || key == CTRL_Y) {
        std::int64_t top = top_line - n;
        if (top < 1) {
            top = 1;
            place = make_mark(1, 0);
        }
        if (key == CTRL_Y && !can_scroll_back()) {
            top_line = static_cast<std::int32_t>(top);
            redraw_range(1, LINE_INFINITY, LINE_INFINITY);
        }
        redraw(view_mark(top), 0);
        std::int64_t last_row_line = std::int64_t{top_line} + screen_rows - 2;
        result = mark_line(place) > last_row_line ? clamped_mark(last_row_line, 0) : place;
    } else {
        std::int64_t bottom = std::int64_t{top_line} + screen_rows + n - 2;
        if (bottom > line_count) {
            bottom = line_count;
            place = make_mark(line_count, 0);
        }
        redraw(view_mark(bottom), 0);
        result = mark_line(place) < top_line ? make_mark(top_line, 0) : place;
    }
    opt_nearscroll.value = kept_nearscroll;
    return result;
}

Mark reposition_screen(Mark from, std::int32_t count, int c) {
    if (count < 0 || count > line_count) return 0;
    std::int32_t line = count > 0 ? count : mark_line(from);
    Mark target = count > 0 ? make_mark(count, 0) : from;
    if (c >= '0' && c <= '9') {
        int number = 0;
        while (c >= '0' && c <= '9') {
            if (number < 10000) number = number * 10 + (c - '0');
            c = get_key(KEY_CTX_RAW);
        }
        if (number >= 1 && number <= screen_rows - 1 && number <= opt_window.max) {
            opt_window.value = static_cast<unsigned char>(number);
        }
    }
    std::int64_t top;
    switch (c) {
    case '\n': case '\r': case '+': top = line; break;
    case '-':                       top = std::int64_t{line} - (screen_rows - 1); break;
    case '.': case 'z':             top = std::int64_t{line} - screen_rows / 2; break;
    default:                        return 0;
    }
    redraw(0, 0);
    top_line = static_cast<std::int32_t>(top < 1 ? 1 : top);
    redraw_range(1, LINE_INFINITY, LINE_INFINITY);
    return target;
}

}  // namespace morak
