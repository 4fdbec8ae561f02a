// Ex commands that move between files, write text out, leave the editor, change directory,
// run the command interpreter and report on the editing: edit, write, file, next, args, ...
#pragma once

#include <cstdint>

#include "ex/table.h"
#include "store/lines.h"

namespace morak {

constexpr int ARG_LIST_SIZE      = 2048;  // bytes of arg_list
constexpr int SHELL_COMMAND_SIZE = 132;   // bytes of last_shell_command

extern char          arg_list[ARG_LIST_SIZE];                // file names, each ended by NUL
extern std::int16_t  arg_count;                              // names in arg_list (1 empty name when none)
extern std::int16_t  arg_index;                              // name being edited; -1 before the first
extern char          last_shell_command[SHELL_COMMAND_SIZE]; // the last "!" command, for "!!"
extern std::uint32_t quit_warning_mark;                      // change_count when "More files to edit" was shown

// Writes lines from..to to name in the text's line-end form (">>name" appends, in that
// file's form; an existing file needs bang); remember_name makes another name the alternate
// file. Lines written, or -1.
long write_range(Mark from, Mark to, const char* name, int bang, int remember_name);

void cmd_edit(Mark from, Mark to, int code, int bang, char* argument);    // edit ex visual
void cmd_file(Mark from, Mark to, int code, int bang, char* argument);    // file =
void cmd_next(Mark from, Mark to, int code, int bang, char* argument);    // next Next previous rewind
void cmd_quit(Mark from, Mark to, int code, int bang, char* argument);    // quit xit wq
void cmd_write(Mark from, Mark to, int code, int bang, char* argument);   // write
void cmd_shell(Mark from, Mark to, int code, int bang, char* argument);   // ! shell
void cmd_args(Mark from, Mark to, int code, int bang, char* argument);    // args
void cmd_cd(Mark from, Mark to, int code, int bang, char* argument);      // cd chdir
void cmd_mkexrc(Mark from, Mark to, int code, int bang, char* argument);  // mkexrc
void cmd_version(Mark from, Mark to, int code, int bang, char* argument); // version

}  // namespace morak
