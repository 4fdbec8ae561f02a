// Pattern searches over the text, forward and backward with wrap-around and line offsets;
// the visual search keys and the ex pattern addresses.
#pragma once

#include <cstdint>

#include "regex/regex.h"
#include "store/lines.h"

namespace morak {

extern PatternPtr last_search;         // pattern of the last search; null before the first
extern int        search_forward_dir;  // 1 when the last search went forward, 0 backward

constexpr long SEARCH_NO_OFFSET = 2000000001;  // the line offset was not given

// Searches from start for the search text (delimiter, pattern, optional closing delimiter,
// optional line offset; the text is modified) or, when text is null or empty, for the last
// pattern. Returns the match's Mark (or its line-offset target) or 0 after a message.
Mark search_forward(Mark start, char* text);
Mark search_backward(Mark start, char* text);

// "n" repeats the last search count times in its direction, "N" in the other; the direction
// that later searches repeat stays as it was.
Mark search_again(Mark from, std::int32_t count, int key, int op);
// Ctrl-A: searches forward for word as a whole word, which becomes the pattern n repeats.
Mark search_word(const char* word, Mark from, std::int32_t count);

}  // namespace morak
