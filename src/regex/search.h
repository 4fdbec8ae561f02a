// Pattern searches over the text, forward and backward with wrap-around and line offsets;
// the ex pattern addresses and the visual search keys.
#pragma once

#include "regex/regex.h"
#include "store/lines.h"

namespace morak {

extern PatternPtr last_search;         // pattern of the last search; null before the first
extern int        search_forward_dir;  // 1 when the last search went forward, 0 backward

constexpr long SEARCH_NO_OFFSET = 2000000001;  // the line offset was not given

// Searches from start for the search text (delimiter, pattern, optional closing delimiter,
// optional line offset; the text is modified) or, when text is null or empty, for the last
// pattern. Returns the match's Mark (or its line-offset target) or 0 after a message.
// *to_line, when given, is set when the result is a line-offset target: a whole line.
Mark search_forward(Mark start, char* text, bool* to_line = nullptr);
Mark search_backward(Mark start, char* text, bool* to_line = nullptr);

}  // namespace morak
