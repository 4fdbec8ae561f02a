// The file, exit and shell commands.
#include "ex/file_cmds.h"

namespace morak {

char          arg_list[ARG_LIST_SIZE] = "";
std::int16_t  arg_count = 1;
std::int16_t  arg_index = -1;
char          last_shell_command[SHELL_COMMAND_SIZE] = "";
std::uint32_t quit_warning_mark = 0;

void cmd_edit(Mark, Mark, int, int, char*) {}
void cmd_file(Mark, Mark, int, int, char*) {}
void cmd_next(Mark, Mark, int, int, char*) {}
void cmd_quit(Mark, Mark, int, int, char*) {}
void cmd_write(Mark, Mark, int, int, char*) {}
void cmd_shell(Mark, Mark, int, int, char*) {}
void cmd_args(Mark, Mark, int, int, char*) {}
void cmd_cd(Mark, Mark, int, int, char*) {}
void cmd_mkexrc(Mark, Mark, int, int, char*) {}
void cmd_version(Mark, Mark, int, int, char*) {}

}  // namespace morak
