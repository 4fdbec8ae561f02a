// Forward and backward pattern searches with wrap-around and line offsets.
#include "regex/search.h"

#include <cstdlib>
#include <cstring>

#include "options/options.h"
#include "platform/platform.h"
#include "screen/message.h"
#include "store/blocks.h"
#include "store/chars.h"
#include "term/term.h"

namespace morak {

PatternPtr last_search;             // pattern of the last search; null before the first
int        search_forward_dir = 1;  // 1 when the last search went forward, 0 backward

namespace {

// Compiles the search text into last_search, or keeps the last pattern when there is no
// text. Sets offset when a line offset follows the closing delimiter. False after a message.
bool prepare_pattern(char* text, long& offset) {
    offset = SEARCH_NO_OFFSET;
    if (text != nullptr && *text != '\0') {
        char* rest = find_pattern_end(text);
        if (*rest != '\0') offset = std::strtol(rest, nullptr, 10);
        last_search.reset();
        last_search = re_compile(text + 1);
        return last_search != nullptr;
    }
    if (!last_search) {
        show_message("No previous expression");
        return false;
    }
    return true;
}

std::int32_t clamp_line(Mark start) {
    std::int32_t line = mark_line(start);
    return line < 1 ? 1 : line > line_count ? line_count : line;
}

void report_failure() {
    if (opt_wrapscan) show_message("Not found");
    else show_message("Hit bottom without finding RE");
}

// The result of an accepted match at `offset` of `line`, or 0 when the line offset leads
// outside the text.
Mark accept(std::int32_t line, int offset, long line_offset, bool wrapped, bool* to_line) {
    if (wrapped && opt_warn) show_message("(wrapped)");
    if (line_offset == SEARCH_NO_OFFSET) return make_mark(line, offset);
    // Compared before adding: a typed offset may be as large as a long holds.
    if (line_offset < 1L - line || line_offset > static_cast<long>(line_count) - line) {
        show_message("search offset too big");
        return 0;
    }
    if (to_line) *to_line = true;
    return make_mark(static_cast<std::int32_t>(line + line_offset), 0);
}

// Records the direction and prepares the pattern for a search; the pattern to search with,
// or null after a message (no usable pattern, or no text to search).
CompiledPattern* begin_search(int forward, char* text, long& line_offset) {
    search_forward_dir = forward;
    if (!prepare_pattern(text, line_offset)) return nullptr;
    if (line_count < 1) {
        report_failure();
        return nullptr;
    }
    return last_search.get();
}

}  // namespace

Mark search_forward(Mark start, char* text, bool* to_line) {
    long line_offset;
    CompiledPattern* pattern = begin_search(1, text, line_offset);
    if (pattern == nullptr) return 0;

    const std::int32_t start_line = clamp_line(start);
    std::int32_t line = start_line;
    const char* start_text = fetch_line(line);
    const int start_length = static_cast<int>(std::strlen(start_text));
    int from = next_char(start_text, start_length, mark_offset(start));
    if (from >= start_length) {
        ++line;
        from = 0;
    }
    bool wrapped = false;
    for (;; ++line, from = 0) {
        if (stop_requested()) return 0;
        if (wrapped && line == start_line + 1) break;
        if (line > line_count) {
            if (wrapped || !opt_wrapscan) break;
            line = 1;
            wrapped = true;
        }
        const char* t = fetch_line(line);
        const int length = static_cast<int>(std::strlen(t));
        while (from <= length && re_match(pattern, t + from, from == 0, t)) {
            const int found = static_cast<int>(pattern->group_start[0] - t);
            if (byte_kind(t, found) == 2) {
                from = next_char(t, length, found);
                continue;
            }
            int offset = pattern->leave_at ? static_cast<int>(pattern->leave_at - t) : found;
            return accept(line, offset, line_offset, wrapped, to_line);
        }
    }
    report_failure();
    return 0;
}

Mark search_backward(Mark start, char* text, bool* to_line) {
    long line_offset;
    CompiledPattern* pattern = begin_search(0, text, line_offset);
    if (pattern == nullptr) return 0;

    const std::int32_t start_line = clamp_line(start);
    std::int32_t line = start_line;
    int limit = mark_offset(start);
    bool wrapped = false;
    for (;;) {
        if (stop_requested()) return 0;
        if (wrapped && line == start_line - 1) break;
        if (line < 1) {
            if (!opt_wrapscan) break;
            line = line_count;
            wrapped = true;
        }
        const char* t = fetch_line(line);
        const char* end_of_text = t + std::strlen(t);
        if (!re_match(pattern, t, 1) || pattern->group_start[0] - t >= limit) {
            --line;
            limit = MARK_LINE;
            continue;
        }
        // The last match that begins before the limit.
        const char* found = pattern->group_start[0];
        const char* candidate = pattern->leave_at ? pattern->leave_at : found;
        const char* end = pattern->group_end[0];
        while (end > t) {
            const int at = static_cast<int>(found - t), length = static_cast<int>(end_of_text - t);
            const char* next = end > found ? end : t + (at < length ? next_char(t, length, at) : at + 1);
            if (next > end_of_text || !re_match(pattern, next, 0, t)) break;
            if (pattern->group_start[0] - t >= limit) break;
            found = pattern->group_start[0];
            candidate = pattern->leave_at ? pattern->leave_at : found;
            end = pattern->group_end[0];
        }
        if (byte_kind(t, static_cast<int>(candidate - t)) == 2) {
            // Matches from here on are beyond the limit next time, so the line is rescanned
            // with a strictly smaller limit.
            limit = static_cast<int>(found - t);
            continue;
        }
        return accept(line, static_cast<int>(candidate - t), line_offset, wrapped, to_line);
    }
    report_failure();
    return 0;
}

}  // namespace morak
