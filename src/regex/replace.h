// Replacement text of the substitute command: "&", "\0"-"\9", "~" and the case modes,
// expanded from the groups of the last match.
#pragma once

#include <memory>
#include <string>

#include "regex/regex.h"

namespace morak {

extern std::string previous_replacement;       // last replacement text after "~" expansion
extern bool        have_previous_replacement;  // previous_replacement holds one

constexpr int RE_SUBST_ERROR    = -1;  // message shown, nothing written
constexpr int RE_SUBST_OVERFLOW = -2;  // the expansion did not fit in the room given

// Expands `replacement` for the last match of `pattern` into output, which has room for
// `room` bytes including the terminating NUL. Returns the length written, RE_SUBST_ERROR
// after a "RE error: %s" message, or RE_SUBST_OVERFLOW (output holds what fit, no message).
int re_substitute(CompiledPattern* pattern, const char* replacement, char* output, int room);

}  // namespace morak
