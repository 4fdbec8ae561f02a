// Debug-build invariant checks: check(cond) reports the condition and its place and
// calls on_check_failed(), a function to break on in the debugger.
#pragma once

namespace morak {

void on_check_failed(const char* cond, const char* file, int line);

}  // namespace morak

#ifdef MORAK_NO_CHECKS
#define check(cond) ((void)0)
#else
#define check(cond) ((cond) ? (void)0 : ::morak::on_check_failed(#cond, __FILE__, __LINE__))
#endif
