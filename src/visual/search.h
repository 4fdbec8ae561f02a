// The search keys of visual mode: "/" and "?" with a typed pattern, "n" and "N" again, and
// Ctrl-A for the word under the cursor; the searches themselves are regex/search.h's.
#pragma once

#include <cstdint>

#include "regex/search.h"
#include "store/lines.h"

namespace morak {

// "/" and "?": search_forward and search_backward as moves; a line offset makes the move
// line-wise for an operator.
Mark search_key_forward(Mark from, char* text);
Mark search_key_backward(Mark from, char* text);
// "n" repeats the last search count times in its direction, "N" in the other; the direction
// that later searches repeat stays as it was.
Mark search_again(Mark from, std::int32_t count, int key, int op);
// Ctrl-A: searches forward for word as a whole word, which becomes the pattern n repeats.
Mark search_word(const char* word, Mark from, std::int32_t count);

}  // namespace morak
