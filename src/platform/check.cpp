// Reports a failed invariant check on standard error; a place for a debugger breakpoint.
#include "platform/check.h"

#include <cstdio>

namespace morak {

void on_check_failed(const char* cond, const char* file, int line) {
    std::fprintf(stderr, "check failed: %s at %s:%d\n", cond, file, line);
}

}  // namespace morak
