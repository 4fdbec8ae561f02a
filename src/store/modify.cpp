// Text modification in the cached blocks: deletion, insertion and replacement, with block
// splits and merges that keep every block holding whole lines, mark adjustment and the
// report of changed lines to the screen.
#include "store/modify.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/check.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "store/preserve.h"
#include "store/undo.h"
#include "term/term.h"
#include "platform/platform.h"

namespace morak {

int          text_changed;       // set by every change
Mark         marks[NUM_MARKS];   // "a"-"z" and the special marks; 0 = unset
std::int32_t report_count;       // lines the last command affected
const char*  report_label = "";  // the word that describes it
void (*changed_lines_hook)(std::int32_t, std::int32_t, std::int32_t) = nullptr;  // the redraw's record

namespace {

void report_lines(std::int32_t after, std::int32_t pre, std::int32_t post) {
    if (changed_lines_hook) changed_lines_hook(after, pre, post);
}

constexpr int BLOCK_TEXT = BLOCK_SIZE - 1;  // most text bytes a block holds
constexpr int MERGE_LINES = 32;             // a following block with fewer lines may be merged
constexpr int MAX_LINE_LENGTH = BLOCK_TEXT - 1;  // longest line a block holds, without its newline

int text_length(const char* p) { return static_cast<int>(strnlen(p, BLOCK_SIZE)); }

int line_length(std::int32_t line) { return static_cast<int>(std::strlen(fetch_line(line))); }

// Whether a mark lies after `at`: a change past every mark leaves the marks alone without
// visiting each. Four at a time, as vector subtracts (a mark after at makes at - mark
// negative; marks and positions are never negative, so nothing overflows).
bool mark_after(Mark at) {
    std::uint32_t any[4] = {};
    int i = 0;
    for (; i + 4 <= NUM_MARKS; i += 4)
        for (int k = 0; k < 4; k++) any[k] |= static_cast<std::uint32_t>(at - marks[i + k]);
    for (; i < NUM_MARKS; i++) any[0] |= static_cast<std::uint32_t>(at - marks[i]);
    return ((any[0] | any[1] | any[2] | any[3]) >> 31) != 0;
}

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

// Remove bytes [from, to) of a block whose text is `used` bytes and NUL the bytes freed at
// its end; returns the bytes left.
int remove_bytes(char* p, int from, int to, int used) {
    if (to > used) to = used;
    if (to <= from) return used;
    std::memmove(p + from, p + to, used - to);
    std::memset(p + used - (to - from), 0, to - from);
    return used - (to - from);
}

// Where from's line starts in the cache when fetch_line knew it as the deletion began, and
// where the text after the deletion starts when it stayed in from's block; else null.
const char* known_from;
const char* deleted_at;

// Appends the `used` bytes of text of cache entry `from` to entry `into`, which holds
// `into_used` bytes and then `lines` lines (-1: count them), and empties `from`, whose block
// leaves the text.
void join_blocks(int into, int into_used, int from, int used, int lines) {
    char* q = block_cache[into].data;
    char* p = block_cache[from].data;
    std::memcpy(q + into_used, p, static_cast<std::size_t>(used));
    std::memset(q + into_used + used, 0, static_cast<std::size_t>(BLOCK_SIZE - into_used - used));
    block_recount(into, lines, into_used + used);
    std::memset(p, 0, static_cast<std::size_t>(used));
    block_recount(from, 0, 0);
}

// A block that a deletion shrank below a half or a quarter of its room moves its text to the
// end of the block before it, when that one is cached and has room: a deletion that walks
// down the text then leaves a few full blocks to write rather than many sparse ones.
void merge_into_previous(int b, int entry, int before, int used, int lines) {
    bool crossed = (before >= BLOCK_TEXT / 2 && used < BLOCK_TEXT / 2) ||
                   (before >= BLOCK_TEXT / 4 && used < BLOCK_TEXT / 4);
    if (!crossed || b < 2) return;
    int prev = -1;
    for (int i = 0; i < CACHE_BLOCKS; i++)
        if (block_cache[i].logical == b - 1) prev = i;
    if (prev < 0) return;
    char* q = block_cache[prev].data;
    int prev_used = text_length(q);
    if (prev_used + used >= BLOCK_TEXT) return;
    char* p = block_cache[entry].data;
    if (deleted_at != nullptr) deleted_at = q + prev_used + (deleted_at - p);
    join_blocks(prev, prev_used, entry, used, line_index[b - 1] - line_index[b - 2] + lines);
}

// The block text past the deletion: from, to canonical, in different blocks or the same.
// With `keep_apart` the head of from's line and the rest of to's line stay two lines.
void delete_blocks(Mark from, Mark to, bool keep_apart) {
    std::int32_t fl = mark_line(from), tl = mark_line(to);
    int fo = mark_offset(from), too = mark_offset(to);
    bool to_end = tl > line_count;  // the deletion runs to the end of the text
    int b1 = block_of_line(fl);
    int b2 = to_end ? last_block() : block_of_line(tl);
    deleted_at = nullptr;
    // Whole lines up to the first line of the next block change only b1.
    bool to_block_end = !to_end && fo == 0 && too == 0 && tl == line_index[b1] + 1;

    if (b1 == b2 || to_block_end) {
        char* p = block_get(b1);
        int entry = most_recent;
        int ls = known_from != nullptr && block_entry(known_from) == entry ? static_cast<int>(known_from - p)
                                                                         : skip_lines(p, fl - line_index[b1 - 1] - 1);
        int s = ls + fo;
        // The text holds no NUL: its end is looked for only past the deletion.
        int e = to_end || to_block_end ? s : skip_lines(p, tl - fl, ls) + too;
        int used = e + static_cast<int>(strnlen(p + e, static_cast<std::size_t>(BLOCK_SIZE - e)));
        int before = used;
        if (to_end || to_block_end) e = used;
        used = remove_bytes(p, s, e, used);
        // The newlines of lines fl to tl - 1 went; the text keeps its final newline when the
        // part of a line before `from` is left.
        int lines = line_index[b1] - line_index[b1 - 1] - (tl - fl);
        if (to_end && used > 0 && p[used - 1] != '\n') {
            p[used++] = '\n';
            lines++;
        }
        block_recount(entry, lines, used);
        if (block_cache[entry].logical != 0) {
            deleted_at = p + s;
            merge_into_previous(b1, entry, before, used, lines);
        }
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
    remove_bytes(p2, 0, e, used2);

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

// The text to insert at `at` (canonical) with newlines put in, as loading a file does, where
// a line would pass the MAX_LINE_LENGTH bytes a block holds; empty when none is needed. The
// first piece of text joins the head of at's line and the last the rest of it; a newline
// never goes inside a character.
std::string broken_lines(Mark at, const char* text) {
    bool inside = mark_line(at) <= line_count;
    // The usual case first, without building anything: every line fits.
    int line = inside ? mark_offset(at) : 0;
    const char* t = text;
    for (; *t && line + 1 <= MAX_LINE_LENGTH - 1; t++) line = *t == '\n' ? 0 : line + 1;
    if (*t == '\0' && (line == 0 || !inside || line + line_length(mark_line(at)) - mark_offset(at) <= MAX_LINE_LENGTH))
        return std::string();

    int run = inside ? mark_offset(at) : 0;  // bytes of the line being built
    int seg = 0;                             // of them, bytes that come from text
    bool broke = false;
    CharSplitter chars;
    std::string out;
    for (const char* t = text; *t; t++) {
        unsigned char c = static_cast<unsigned char>(*t);
        bool begins = c != '\n' && chars.starts(c);
        if (begins && run + lead_length(c) > MAX_LINE_LENGTH) {
            out += '\n';
            run = seg = 0;
            broke = true;
        }
        out += static_cast<char>(c);
        if (c == '\n') {
            run = seg = 0;
            chars = CharSplitter{};
        } else {
            run++;
            seg++;
        }
    }
    int rest = run > 0 && inside ? line_length(mark_line(at)) - mark_offset(at) : 0;
    if (run + rest > MAX_LINE_LENGTH) {
        // The last piece and the rest of the line: break the piece so that its end fits, and
        // never inside a character (a break there moves past it).
        std::size_t start = out.size() - seg;
        int k = std::max(0, seg + rest - MAX_LINE_LENGTH);
        const char* piece = out.data() + start;
        int k_start = char_start(piece, seg, k);
        if (k_start < k) k = k_start + char_len_at(piece, seg, k_start);
        out.insert(start + k, 1, '\n');
        broke = true;
    }
    if (!broke) return std::string();
    show_message("Newline characters have been inserted to break up long lines");
    return out;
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
            join_blocks(entry, static_cast<int>(out), next_entry, static_cast<int>(next_used), -1);
            return;
        }
    }
    std::memset(p + out, 0, BLOCK_SIZE - out);
    block_recount(entry, -1, static_cast<int>(out));
}

}  // namespace

void delete_text(Mark from, Mark to) {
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
    known_from = cached_line_start(fl);  // before the change makes that memory stale
    change_count++;
    text_changed = 1;
    // A deletion inside one line that takes its newline changes every line after it.
    report_lines(fl, same_line && tl > fl ? LINE_INFINITY : tl, keep_apart ? fl + 1 : fl);

    bool any_after = mark_after(from);
    for (Mark& m : marks) {
        if (!any_after) break;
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
    const char* resume = line_count == 0 || fo != 0 ? nullptr : deleted_at;

    if (line_count == 0) {
        char* p = block_insert(1);
        p[0] = '\n';
        block_recount(most_recent);
        cursor = make_mark(1, 0);
    }
    if (mark_after(line_count * MARK_LINE))
        for (Mark& m : marks)
            if (m > line_count * MARK_LINE) m = line_count * MARK_LINE;
    // The line after the deletion starts where it began: a walk down the text reads on there.
    if (resume != nullptr) remember_line_start(fl, resume);
}

void add_text(Mark at, const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    // Finding line lengths below reuses the line buffer: a text in it is copied first.
    std::string own;
    if (text >= line_buffer && text < line_buffer + sizeof line_buffer) text = (own = text).c_str();
    at = canonical(at);
    std::int32_t l = mark_line(at);
    int offset = mark_offset(at);

    std::string broken = broken_lines(at, text);
    if (!broken.empty()) text = broken.c_str();
    // n: the newlines of the text; tail: the bytes after its last one.
    std::int32_t n = 0;
    int tail = 0;
    for (const char* t = text; *t; t++) {
        tail++;
        if (*t == '\n') {
            n++;
            tail = 0;
        }
    }
    // Past the most lines a text holds, positions would overflow: the text is kept safe as
    // when the blocks run out.
    if (n > MAX_TEXT_LINES - line_count) {
        show_message("BAD NEWS: edit buffer overflow -- GOOD NEWS: text preserved");
        preserve_and_exit(0);
        return;
    }
    change_count++;
    text_changed = 1;
    if (tail == 0 && offset == 0) {
        report_count = n;
        report_label = "added";
    }
    if ((offset != 0 || tail != 0) && n != 0)
        report_lines(l, l + 1, l + n + 1);
    else
        report_lines(l, l, l + n);

    if (mark_after(at - 1)) {
        for (Mark& m : marks) {
            if (m < at) continue;
            if (mark_line(m) > l)
                m += n * MARK_LINE;
            else if (n > 0)
                m = make_mark(l + n, mark_offset(m) - offset + tail);
            else
                m += tail;
        }
    }

    bool appending = l > line_count;  // after the last line
    int b = block_of_line(l);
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

namespace {

// change_text inside one line by a text without a newline, in one pass over the block: the
// marks, the redraw, the counters and the block end as delete_text and add_text leave them.
// Runs inside the caller's change bracket. False when the change is not of that kind or does
// not fit the block (nothing is done then).
bool replace_in_line(Mark from, Mark to, const char* text) {
    std::int32_t l = mark_line(from);
    if (l != mark_line(to) || l < 1 || l > line_count || from > to) return false;
    int fo = mark_offset(from), too = mark_offset(to);
    int length = static_cast<int>(std::strlen(text));
    if (std::memchr(text, '\n', length) != nullptr) return false;

    char* p;
    int b, start;
    if (const char* known = cached_line_start(l)) {
        b = block_cache[block_entry(known)].logical;
        p = block_get(b);
        start = static_cast<int>(known - p);
    } else {
        b = block_of_line(l);
        p = block_get(b);
        start = skip_lines(p, l - line_index[b - 1] - 1);
    }
    int entry = most_recent;
    // The NUL bytes after the block's text hold no newline. The text's length is needed only
    // when the line changes its length or the block may take in the next one.
    const char* nl = static_cast<const char*>(std::memchr(p + start, '\n', BLOCK_SIZE - start));
    if (nl == nullptr) return false;
    int len = static_cast<int>(nl - (p + start));
    int removed = too - fo;
    int line_after = len - removed + length;
    bool merges = length > 0 && line_index[b] < line_count && line_index[b + 1] - line_index[b] < MERGE_LINES;
    int used = length != removed || merges ? text_length(p) : -1;
    if (too > len || line_after > MAX_LINE_LENGTH || used - removed + length > BLOCK_TEXT) return false;

    bool any_after = mark_after(from - 1);  // a mark at from moves when text goes in there
    if (removed > 0) {
        change_count++;
        text_changed = 1;
        report_lines(l, l, l);
        if (any_after) {
            for (Mark& m : marks) {
                if (m <= from) continue;
                if (m < to)
                    m = from;
                else if (mark_line(m) == l)
                    m -= removed;
            }
        }
        if (mark_after(line_count * MARK_LINE))
            for (Mark& m : marks)
                if (m > line_count * MARK_LINE) m = line_count * MARK_LINE;
    }
    if (length > 0) {
        change_count++;
        text_changed = 1;
        report_lines(l, l, l);
        if (any_after)
            for (Mark& m : marks)
                if (m >= from && mark_line(m) == l) m += length;
    }

    int at = start + fo;
    if (length != removed) std::memmove(p + at + length, p + start + too, used - (start + too));
    std::memcpy(p + at, text, length);
    int now = used - removed + length;
    if (length < removed) std::memset(p + now, 0, used - now);
    if (merges)
        add_merge(b, entry, now);
    else if (removed > 0 || length > 0)
        block_cache[entry].dirty = 1;  // the block keeps its lines: all a recount would do
    // The next line starts right after this one: a walk down the text reads on from there.
    if (l < line_index[b]) remember_line_start(l + 1, block_cache[entry].data + start + line_after + 1);
    report_label = "changed";
    return true;
}

}  // namespace

void change_text(Mark from, Mark to, const char* text) {
    if (to == from + 1 && text != nullptr && text[0] != '\0' && text[0] != '\n' && text[1] == '\0') {
        std::int32_t line = mark_line(from);
        int offset = mark_offset(from);
        if (line >= 1 && line <= line_count && offset < line_length(line)) {
            if (line_buffer[offset] == text[0]) return;
            change_count++;
            text_changed = 1;
            begin_change(0);
            int b = block_of_line(line);
            char* p = block_get(b);
            p[skip_lines(p, line - line_index[b - 1] - 1) + offset] = text[0];
            block_recount(most_recent);
            end_change();
            report_lines(line, mark_line(to), line);
            return;
        }
    }
    // The bracket opens first: its sync may renumber cached blocks (an emptied one goes).
    begin_change(0);
    if (text == nullptr || !replace_in_line(from, to, text)) {
        std::size_t length = text != nullptr ? std::strlen(text) : 0;
        bool whole_text = length > 0 && text[length - 1] == '\n' && canonical(std::min(from, to)) == MARK_LINE &&
                          canonical(std::max(from, to)) == make_mark(line_count + 1, 0);
        delete_text(from, to);
        add_text(from, text);
        // The whole text replaced by whole lines: the empty line that the emptied text kept
        // is not one of them.
        if (whole_text && line_count > 1 && fetch_line(line_count)[0] == '\0') {
            std::int32_t added = report_count;
            delete_text(make_mark(line_count, 0), make_mark(line_count + 1, 0));
            report_count = added;
        }
        report_label = "changed";
    }
    end_change();
}

LineFeed::LineFeed(std::int32_t line) : line_(line), at_(make_mark(line, 0)) {}

void LineFeed::take(const char* bytes, long count) {
    // Pending bytes end on a character boundary, so each piece add_text gets starts one.
    constexpr int FLUSH_AT = BLOCK_SIZE - 4;
    for (long i = 0; i < count; i++) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            chunk_[used_++] = '\n';
            line_++;
            column_ = 0;
            chars_ = CharSplitter{};
        } else {
            if (c == '\0') {
                c = 0x80;
                had_nuls = true;
            }
            if (chars_.starts(c) && column_ + lead_length(c) > MAX_LINE_LENGTH) {
                chunk_[used_++] = '\n';
                line_++;
                column_ = 0;
                broke = true;
            }
            chunk_[used_++] = static_cast<char>(c);
            column_++;
        }
        if (used_ >= FLUSH_AT && chars_.left == 0) flush();
    }
}

void LineFeed::flush() {
    if (used_ == 0) return;
    // The text is built on an empty line of its own: it never joins the line it goes in
    // front of, so no break depends on that line. finish() removes it or lets it end the
    // last line.
    if (!started_) add_text(make_mark(mark_line(at_), 0), "\n");
    started_ = true;
    chunk_[used_] = '\0';
    std::int32_t before = line_count;
    add_text(at_, chunk_);
    check(line_count - before == line_ - mark_line(at_));  // add_text broke no line itself
    (void)before;
    used_ = 0;
    at_ = make_mark(line_, column_);
}

std::int32_t LineFeed::finish() {
    flush();
    if (!started_) return line_;  // no text: nothing changed
    unended = column_ > 0;
    if (unended) return line_ + 1;  // the empty line's newline ends it
    delete_text(make_mark(line_, 0), make_mark(line_ + 1, 0));
    return line_;
}

}  // namespace morak
