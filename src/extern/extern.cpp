// External programs: shell commands, captured output, filters, pattern expansion, home.
#include "extern/extern.h"

namespace morak {

int         run_shell_command(const char*) { return -1; }
int         run_captured(const char*, int) { return -1; }
int         end_captured(int) { return -1; }
int         filter_text(Mark, Mark, const char*, int) { return -1; }
const char* expand_file_patterns(const char* names) { return names; }
const char* home_directory(char*) { return nullptr; }
int         create_temp_file(const char*, char* name, int size) { if (size > 0) name[0] = 0; return -1; }

}  // namespace morak
