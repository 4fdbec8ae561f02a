// Line access by number, with a memory for reading lines in sequence, and the character-class
// tables, and the line-level character counts over the character module.
#include "store/lines.h"

#include <cstring>

#include "options/options.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "store/modify.h"
#include "term/term.h"

namespace morak {

Mark          cursor;               // the current position
char          line_buffer[2048];    // the line last fetched, NUL-terminated
char*         current_text = line_buffer;  // text of line current_number
int           current_length;       // bytes in current_text
std::int32_t  current_number;       // line held by current_text; 0 = none
unsigned char char_class[256];      // CHAR_* bits of every byte
unsigned char to_lower[256];        // case tables
unsigned char to_upper[256];

namespace {

// Where the line after the last one fetched starts, while no change or cache miss intervenes.
std::int32_t  next_line;             // that line's number; 0 = memory not usable
const char*   next_start;            // its first byte inside its cache block
const char*   next_limit;            // the end of that cache block
std::uint32_t next_change_count;     // change_count when it was remembered
std::int32_t  next_block_last;       // last line of that cache block

// Where the last line fetched starts, under the same condition.
std::int32_t  last_line;             // its number; 0 = none
const char*   last_start;            // its first byte inside its cache block
const char*   last_limit;            // the end of that cache block
std::uint32_t last_change_count;     // change_count when it was fetched

bool          current_valid;         // current_text still holds current_number
std::uint32_t current_change_count;  // change_count when the current line was loaded

constexpr int WORD_SIZE = 132;       // the word under the cursor: 131 bytes and the NUL
char          word_buffer[WORD_SIZE];  // word_at_cursor's result

// Bytes the two-byte rule steps over at pos: a lone first byte at the end of the text still
// claims the byte after it. 1 past the end.
int step_at(const char* text, int length, int pos) {
    if (pos >= length) return 1;
    int n = char_len_at(text, length, pos);
    return n == 1 && !opt_utf8 && is_lead_byte(text[pos]) ? 2 : n;
}

void set_pair(unsigned char lower, unsigned char upper) {
    char_class[lower] |= CHAR_LOWER | CHAR_WORD;
    char_class[upper] |= CHAR_UPPER | CHAR_WORD;
    to_upper[lower] = upper;
    to_lower[upper] = lower;
}

}  // namespace

char* fetch_line(std::int32_t n) {
    current_valid = false;
    // A line outside the text reads as empty, without touching the cache.
    if (n < 1 || n > line_count) {
        line_buffer[0] = '\0';
        next_line = 0;
        return line_buffer;
    }
    // The NUL bytes after a block's text hold no newline: the searches run to the end of the
    // block, and the end of the text is looked for only where a newline is missing.
    const char* p;
    const char* limit;
    if (next_line != 0 && n == next_line && change_count == next_change_count) {
        p = next_start;
        limit = next_limit;
    } else if (last_line != 0 && n == last_line && change_count == last_change_count) {
        p = last_start;  // the same line again: a command on the line a global just read
        limit = last_limit;
    } else {
        int b = block_of_line(n);
        next_block_last = line_index[b];
        p = block_get(b);
        limit = p + BLOCK_SIZE;
        for (std::int32_t skip = n - line_index[b - 1] - 1; skip > 0; skip--) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', limit - p));
            if (nl == nullptr) {
                p += strnlen(p, limit - p);
                break;
            }
            p = nl + 1;
        }
    }
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', limit - p));
    int len = static_cast<int>(nl != nullptr ? nl - p : strnlen(p, limit - p));
    if (len > 2047) len = 2047;
    copy_bytes(line_buffer, p, static_cast<std::size_t>(len));
    line_buffer[len] = '\0';
    last_line = n;
    last_start = p;
    last_limit = limit;
    last_change_count = change_count;
    if (n < next_block_last && nl != nullptr) {
        next_line = n + 1;
        next_start = nl + 1;
        next_limit = limit;
        next_change_count = change_count;
    } else {
        next_line = 0;
    }
    return line_buffer;
}

const char* cached_line_start(std::int32_t n) {
    if (n < 1 || n > line_count) return nullptr;
    if (n == last_line && change_count == last_change_count) return last_start;
    if (n == next_line && change_count == next_change_count) return next_start;
    return nullptr;
}

void remember_line_start(std::int32_t n, const char* start) {
    next_line = 0;
    last_line = 0;
    int entry = block_entry(start);
    if (n < 1 || n > line_count || entry < 0) return;
    const char* data = block_cache[entry].data;
    int b = block_cache[entry].logical;
    // Only a true line start inside the block that holds line n is worth remembering.
    if (b == 0 || block_of_line(n) != b || (start != data && start[-1] != '\n') || *start == '\0') return;
    next_line = n;
    next_start = start;
    next_limit = data + BLOCK_SIZE;
    next_change_count = change_count;
    next_block_last = line_index[b];
}

void fetch_current(std::int32_t n) {
    if (current_valid && n == current_number && change_count == current_change_count) return;
    current_number = n;
    current_text = fetch_line(n);
    current_length = static_cast<int>(std::strlen(current_text));
    current_valid = true;
    current_change_count = change_count;
}

void build_char_classes(const char* pairs) {
    for (int i = 0; i < 256; i++) {
        char_class[i] = 0;
        to_lower[i] = to_upper[i] = static_cast<unsigned char>(i);
    }
    for (const char* d = "0123456789"; *d; d++) char_class[static_cast<unsigned char>(*d)] |= CHAR_DIGIT | CHAR_WORD;
    for (const char* s = " \t\n\r\f"; *s; s++) char_class[static_cast<unsigned char>(*s)] |= CHAR_BLANK;
    for (const char* l = "aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVwWxXyYzZ"; *l; l += 2)
        set_pair(static_cast<unsigned char>(l[0]), static_cast<unsigned char>(l[1]));
    // The flipcase pairs are code-page bytes, which are no characters of UTF-8 text.
    if (pairs && !opt_utf8)
        for (const char* q = pairs; q[0] != '\0' && q[1] != '\0'; q += 2)
            set_pair(static_cast<unsigned char>(q[0]), static_cast<unsigned char>(q[1]));
    char_class[static_cast<unsigned char>('_')] |= CHAR_WORD;
    for (int c = 0; c < 0x20; c++) char_class[c] |= CHAR_CONTROL;
    char_class[0x7F] |= CHAR_CONTROL;
    char_class[0xFF] |= CHAR_CONTROL;
}

int byte_kind(const char* text, int i) {
    if (i < 0) return 0;
    int length = static_cast<int>(strnlen(text, static_cast<std::size_t>(i) + CHAR_MAX_BYTES));
    if (i >= length) return 0;
    int start = char_start(text, length, i);
    if (start < i) return 2;
    return step_at(text, length, i) > 1 ? 1 : 0;
}

int char_index(Mark m) {
    fetch_current(mark_line(m));
    int offset = mark_offset(m), count = 0;
    for (int pos = 0; pos < offset; count++) pos += step_at(current_text, current_length, pos);
    return count;
}

int char_bytes(Mark m, int count) {
    fetch_current(mark_line(m));
    int offset = mark_offset(m);
    int rem = current_length - offset, total = 0;
    for (int i = 0; i < count && total <= rem; i++) total += step_at(current_text, current_length, offset + total);
    return total;
}

int back_bytes(Mark m, int count) {
    int c = char_index(m) - count;
    if (c < 0) c = 0;
    return mark_offset(m) - char_bytes(line_start(m), c);
}

int chars_through(const char* text, int i) {
    if (i < 0) return 0;
    int length = static_cast<int>(strnlen(text, static_cast<std::size_t>(i) + CHAR_MAX_BYTES));
    int count = 0;
    for (int pos = 0; pos <= i && pos < length;) {
        int n = step_at(text, length, pos);
        if (pos + n - 1 <= i && pos + n <= length) count++;
        pos += n;
    }
    return count;
}

const char* word_at_cursor(Mark m) {
    std::int32_t line = mark_line(m);
    if (line < 1 || line > line_count) return nullptr;
    fetch_current(line);
    const char* text = current_text;
    const int length = current_length;
    int offset = char_start(text, length, mark_offset(m));
    if (offset >= length || !word_char_at(text, length, offset)) return nullptr;
    while (offset > 0 && word_char_at(text, length, prev_char(text, length, offset)))
        offset = prev_char(text, length, offset);
    int n = 0;
    // Whole characters only, as many as the buffer holds.
    for (int i = offset; i < length && word_char_at(text, length, i);) {
        int bytes = char_len_at(text, length, i);
        if (n + bytes > WORD_SIZE - 1) break;
        std::memcpy(word_buffer + n, text + i, static_cast<std::size_t>(bytes));
        n += bytes;
        i += bytes;
    }
    word_buffer[n] = '\0';
    return word_buffer;
}

Mark move_lines(Mark from, std::int32_t count, int key, int) {
    constexpr int CTRL_J = 0x0A, CTRL_M = 0x0D, CTRL_N = 0x0E, CTRL_P = 0x10;
    std::int64_t line = mark_line(from);
    std::int64_t n = count > 0 ? count : 1;
    switch (key) {
    case 'k': case CTRL_P: case '-': line -= n; break;
    case 'j': case CTRL_J: case CTRL_M: case CTRL_N: case '+': line += n; break;
    case '_': line += n - 1; break;
    default: return 0;
    }
    if (line < 1 || line > line_count) return 0;
    return make_mark(static_cast<std::int32_t>(line), mark_offset(from));
}

Mark move_to_mark(Mark, std::int32_t, int c) {
    if (c == '\'' || c == '`') return context_mark ? context_mark : make_mark(1, 0);
    if (c < 'a' || c > 'z') return 0;
    if (!marks[c - 'a']) {
        show_message("mark '%c is unset", c);
        return 0;
    }
    return marks[c - 'a'];
}

}  // namespace morak
