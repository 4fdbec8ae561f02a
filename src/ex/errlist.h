// The error list: errlist walks through compiler messages one error at a time; make and cc
// run the build with its error output sent to "errlist" and go to the first error.
#pragma once

#include <cstdint>

#include "ex/table.h"
#include "store/lines.h"

namespace morak {

constexpr int ERROR_NAME_SIZE = 256;  // bytes of error_file
constexpr int ERROR_LINE_SIZE = 300;  // an error-list line: 299 characters and its newline

extern int          errlist_handle;               // the open error-list file; negative when none
extern long         errlist_offset;               // byte position of the next line to examine
extern std::int32_t errlist_base;                 // line_count when the errors were produced
extern char         error_file[ERROR_NAME_SIZE];  // file of the last parsed error
extern std::int32_t error_line;                   // its line number

// The message part of one error-list line, or null when the line names no existing file
// (a directory does not count) and line; on success error_file and error_line are set.
const char* parse_error_line(const char* line);

void cmd_errlist(Mark from, Mark to, int code, int bang, char* argument);  // errlist
void cmd_make(Mark from, Mark to, int code, int bang, char* argument);     // make cc

}  // namespace morak
