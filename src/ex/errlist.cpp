// The error list and the make and cc commands.
#include "ex/errlist.h"

namespace morak {

int          errlist_handle = -2;
long         errlist_offset = 0;
std::int32_t errlist_base   = 0;
char         error_file[ERROR_NAME_SIZE] = "";
std::int32_t error_line     = 0;

const char* parse_error_line(const char*) { return nullptr; }
void cmd_errlist(Mark, Mark, int, int, char*) {}
void cmd_make(Mark, Mark, int, int, char*) {}

}  // namespace morak
