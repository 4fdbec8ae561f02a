// Text modification in the cached blocks: deletion, insertion and replacement, with block
// splits and merges that keep every block holding whole lines, mark adjustment and the
// report of changed lines to the screen.
#include "store/modify.h"

#include <cstring>
#include <utility>

#include "main/check.h"
#include "screen/redraw.h"
#include "store/blocks.h"
#include "store/undo.h"
#include "platform/platform.h"

namespace morak {

int          text_changed;       // set by every change
Mark         marks[NUM_MARKS];   // "a"-"z" and the special marks; 0 = unset
std::int32_t report_count;       // lines the last command affected
const char*  report_label = "";  // the word that describes it

namespace {

constexpr int BLOCK_TEXT = BLOCK_SIZE - 1;  // most text bytes a block holds
constexpr int MERGE_LINES = 32;             // a following block with fewer lines may be merged

// The first logical block whose last line is at or after `line`.
int block_of(std::int32_t line) { return block_of_line(line); }

int text_length(const char* p) { return static_cast<int>(strnlen(p, BLOCK_SIZE)); }

// Byte offset in a block after skipping `skip` lines from its start (at most its text).
int skip_lines(const char* p, std::int32_t skip) {
    const char* end = p + text_length(p);
    const char* q = p;
    for (; skip > 0 && q < end; skip--) {
        const char* nl = static_cast<const char*>(std::memchr(q, '\n', end - q));
        q = nl == nullptr ? end : nl + 1;
    }
    return static_cast<int>(q - p);
}

int line_length(std::int32_t line) { return static_cast<int>(std::strlen(fetch_line(line))); }

// A position in its canonical form: inside the text, an offset past the newline is the start
// of the next line, and an offset further out is the end of the line.
Mark canonical(Mark m) {
    std::int32_t line = mark_line(m);
    if (line < 1) return MARK_LINE;
    if (line > line_count) return make_mark(line_count + 1, 0);
    int offset = mark_offset(m);
    if (offset == 0) return m;
    int len = line_length(line);
    if (offset == len + 1) return make_mark(line + 1, 0);
    if (offset > len + 1) return make_mark(line, len);
    return m;
}

// Put `text` (len bytes) in front of byte `at` of a block with room for it.
void insert_bytes(char* p, int at, const char* text, int len) {
    int used = text_length(p);
    std::memmove(p + at + len, p + at, used - at);
    std::memcpy(p + at, text, len);
}

// Remove bytes [from, to) of a block and NUL the bytes freed at its end.
void remove_bytes(char* p, int from, int to) {
    int used = text_length(p);
    if (to > used) to = used;
    if (to <= from) return;
    std::memmove(p + from, p + to, used - to);
    std::memset(p + used - (to - from), 0, to - from);
}

// The block text past the deletion: from, to canonical, in different blocks or the same.
// With `keep_apart` the head of from's line and the rest of to's line stay two lines.
void delete_blocks(Mark from, Mark to, bool keep_apart) {
    std::int32_t fl = mark_line(from), tl = mark_line(to);
    int fo = mark_offset(from), too = mark_offset(to);
    bool to_end = tl > line_count;  // the deletion runs to the end of the text
    int b1 = block_of(fl);
    int b2 = to_end ? last_block() : block_of(tl);

    if (b1 == b2) {
        char* p = block_get(b1);
        int entry = most_recent;
        int s = skip_lines(p, fl - line_index[b1 - 1] - 1) + fo;
        int e = to_end ? text_length(p) : skip_lines(p, tl - line_index[b1 - 1] - 1) + too;
        remove_bytes(p, s, e);
        // The text keeps its final newline when the part of a line before `from` is left.
        int used = text_length(p);
        if (to_end && used > 0 && p[used - 1] != '\n') p[used] = '\n';
        block_recount(entry);
        return;
    }

    // The blocks wholly inside the deletion go first, from the top, so that b1 keeps its number.
    std::int32_t to_skip = tl - line_index[b2 - 1] - 1;  // lines before to's line in b2
    for (int k = b2 - 1; k > b1; k--) {
        char* p = block_get(k);
        std::memset(p, 0, BLOCK_SIZE);
        block_recount(most_recent);
    }
    b2 = b1 + 1;

    char* p2 = block_get(b2);
    int e2 = most_recent;
    int used2 = text_length(p2);
    int e = to_end ? used2 : skip_lines(p2, to_skip) + too;
    char* p1 = block_get(b1);
    int e1 = most_recent;
    int ls = skip_lines(p1, fl - line_index[b1 - 1] - 1);

    // A deletion from inside a line joins its head (in b1) with the rest of to's line (in
    // b2); the joined line is moved whole into one block.
    char joined[BLOCK_SIZE];
    int jl = 0;
    if (keep_apart) {
        // The head ends its line where it is; b2 keeps the rest of to's line at its start.
        p1[ls + fo] = '\n';
        std::memset(p1 + ls + fo + 1, 0, BLOCK_SIZE - ls - fo - 1);
    } else if (fo > 0) {
        std::memcpy(joined, p1 + ls, fo);
        jl = fo;
        int r = e;
        while (r < used2 && p2[r] != '\n') r++;
        if (r < used2) r++;
        int rest = r - e;
        check(jl + rest <= BLOCK_TEXT);  // longer joins are kept apart
        if (jl + rest > BLOCK_TEXT) rest = BLOCK_TEXT - jl;
        std::memcpy(joined + jl, p2 + e, rest);
        jl += rest;
        if (joined[jl - 1] != '\n') {
            if (jl == BLOCK_TEXT) jl--;
            joined[jl++] = '\n';
        }
        e = r;
        std::memset(p1 + ls, 0, BLOCK_SIZE - ls);
    } else {
        std::memset(p1 + ls, 0, BLOCK_SIZE - ls);
    }
    remove_bytes(p2, 0, e);

    if (jl > 0) {
        int used1 = text_length(p1);
        if (used1 + jl <= BLOCK_TEXT) {
            std::memcpy(p1 + used1, joined, jl);
        } else if (text_length(p2) + jl <= BLOCK_TEXT) {
            insert_bytes(p2, 0, joined, jl);
        } else {
            // Neither block has room: neither is empty then, and the line gets a block of its own.
            block_recount(e1);
            block_recount(e2);
            int between = block_cache[e1].logical + 1;
            char* p3 = block_insert(between);
            std::memcpy(p3, joined, jl);
            block_recount(most_recent);
            return;
        }
    }
    block_recount(e1);
    block_recount(e2);
}

// The end of an insertion: block b (cache entry `entry`) holds `out` bytes of text. A small
// following block is merged into it, then it is NUL-filled and recounted.
void add_merge(int b, int entry, std::size_t out) {
    char* p = block_cache[entry].data;
    if (line_index[b] < line_count && line_index[b + 1] - line_index[b] < MERGE_LINES) {
        char* next = block_get(b + 1);
        int next_entry = most_recent;
        std::size_t next_used = strnlen(next, BLOCK_SIZE);
        if (next_used + out < BLOCK_TEXT) {
            std::memcpy(p + out, next, next_used);
            out += next_used;
            std::memset(p + out, 0, BLOCK_SIZE - out);
            block_recount(entry);
            std::memset(next, 0, BLOCK_SIZE);
            block_recount(next_entry);
        }
    }
    std::memset(p + out, 0, BLOCK_SIZE - out);
    block_recount(entry);
}

}  // namespace

void delete_text(Mark from, Mark to) {
    InterruptHold hold;
    if (from > to) std::swap(from, to);
    if (from == to) return;
    bool whole_lines = mark_offset(from) == 0 && mark_offset(to) == 0;
    bool same_line = mark_line(from) == mark_line(to);
    from = canonical(from);
    to = canonical(to);
    if (from >= to) return;

    std::int32_t fl = mark_line(from), tl = mark_line(to);
    int fo = mark_offset(from), too = mark_offset(to);
    // Joining the head of from's line with the rest of to's line must not make a line longer
    // than a block holds: then the two stay apart, and no text is lost.
    bool keep_apart = fo > 0 && tl > fl && tl <= line_count && fo + line_length(tl) - too + 1 > BLOCK_TEXT;
    change_count++;
    text_changed = 1;
    // A deletion inside one line that takes its newline changes every line after it.
    redraw_range(fl, same_line && tl > fl ? LINE_INFINITY : tl, keep_apart ? fl + 1 : fl);

    for (Mark& m : marks) {
        if (m <= from) continue;
        if (keep_apart) {
            if (m < to) m = to;
            m = mark_line(m) == tl ? make_mark(fl + 1, mark_offset(m) - too) : m - (tl - fl - 1) * MARK_LINE;
            continue;
        }
        if (m < to)
            m = from;
        else if (mark_line(m) == tl)
            m = fl == tl ? m - (too - fo) : make_mark(fl, fo + mark_offset(m) - too);
        else
            m -= (tl - fl) * MARK_LINE;
    }
    if (whole_lines) {
        report_count = tl - fl;
        report_label = "deleted";
    }

    delete_blocks(from, to, keep_apart);

    if (line_count == 0) {
        char* p = block_insert(1);
        p[0] = '\n';
        block_recount(most_recent);
        cursor = make_mark(1, 0);
    }
    for (Mark& m : marks)
        if (m > line_count * MARK_LINE) m = line_count * MARK_LINE;
}

void add_text(Mark at, const char* text) {
    InterruptHold hold;
    if (text == nullptr || text[0] == '\0') return;
    at = canonical(at);
    std::int32_t l = mark_line(at);
    int offset = mark_offset(at);
    change_count++;
    text_changed = 1;

    std::int32_t n = 0;
    int tail = 0;
    for (const char* t = text; *t; t++) {
        tail++;
        if (*t == '\n') {
            n++;
            tail = 0;
        }
    }
    if (tail == 0 && offset == 0) {
        report_count = n;
        report_label = "added";
    }
    if ((offset != 0 || tail != 0) && n != 0)
        redraw_range(l, l + 1, l + n + 1);
    else
        redraw_range(l, l, l + n);

    for (Mark& m : marks) {
        if (m < at) continue;
        if (mark_line(m) > l)
            m += n * MARK_LINE;
        else if (n > 0)
            m = make_mark(l + n, mark_offset(m) - offset + tail);
        else
            m += tail;
    }

    bool appending = l > line_count;  // after the last line
    int b = block_of(l);
    if (line_index[b] == LINE_INFINITY) b = last_block();
    char* p = block_get(b);
    int entry = most_recent;
    int used = text_length(p);
    int src = appending ? used : skip_lines(p, l - line_index[b - 1] - 1) + offset;
    int length = static_cast<int>(std::strlen(text));
    int newline = appending && tail > 0 ? 1 : 0;  // an unfinished last line gets its newline
    if (used + length + newline <= BLOCK_TEXT) {
        // It all fits in the block: the usual case, done in place without a copy.
        std::memmove(p + src + length + newline, p + src, used - src);
        std::memcpy(p + src, text, length);
        if (newline) p[src + length] = '\n';
        add_merge(b, entry, used + length + newline);
        return;
    }
    char copy[BLOCK_SIZE];
    std::memcpy(copy, p, BLOCK_SIZE);
    int out = src;

    // When the block is full, its unfinished last line moves on to a new block after it.
    auto split = [&] {
        int start = out;
        while (start > 0 && p[start - 1] != '\n') start--;
        bool too_long = start == 0;  // one line fills the block: it is broken there
        if (too_long) start = BLOCK_TEXT - 1;
        char carry[BLOCK_SIZE];
        int carried = out - start;
        std::memcpy(carry, p + start, carried);
        std::memset(p + start, 0, BLOCK_SIZE - start);
        if (too_long) p[start] = '\n';
        block_recount(entry);
        p = block_insert(b + 1);
        b++;
        entry = most_recent;
        std::memcpy(p, carry, carried);
        out = carried;
    };
    auto put = [&](char c) {
        if (out >= BLOCK_TEXT) split();
        p[out++] = c;
    };
    for (const char* t = text; *t; t++) put(*t);
    // Appended after the last line, an unfinished line still gets its newline.
    if (appending && tail > 0) put('\n');
    for (int i = src; i < BLOCK_SIZE && copy[i] != '\0'; i++) put(copy[i]);
    add_merge(b, entry, out);
}

void change_text(Mark from, Mark to, const char* text) {
    InterruptHold hold;
    if (to == from + 1 && text != nullptr && text[0] != '\0' && text[0] != '\n' && text[1] == '\0') {
        std::int32_t line = mark_line(from);
        int offset = mark_offset(from);
        if (line >= 1 && line <= line_count && offset < line_length(line)) {
            if (line_buffer[offset] == text[0]) return;
            change_count++;
            text_changed = 1;
            begin_change(0);
            int b = block_of(line);
            char* p = block_get(b);
            p[skip_lines(p, line - line_index[b - 1] - 1) + offset] = text[0];
            block_recount(most_recent);
            end_change();
            redraw_range(line, mark_line(to), line);
            return;
        }
    }
    begin_change(0);
    delete_text(from, to);
    add_text(from, text);
    report_label = "changed";
    end_change();
}

}  // namespace morak
