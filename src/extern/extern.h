// External programs: the command interpreter, commands with captured output, filters over
// lines of the text, file-name pattern expansion, and the home directory.
#pragma once

#include <string>

#include "store/lines.h"

namespace morak {

// Runs the shell option's program with "-c command"; its exit status, or -1.
int         run_shell_command(const char* command);
// Runs command with input_fd (0: none; it is closed) as standard input and its standard
// output in a fresh "siXXXXXX" file; a handle of that file at its start, or -1.
int         run_captured(const char* command, int input_fd);
// Closes the captured output, deletes its file; the command's exit status.
int         end_captured(int fd);
// Deletes the files of a filter or captured command still under way (at an exit, which may
// come from a signal handler while a filter runs).
void        remove_filter_files();
// Sends the lines from..to (to 0: none) through command; read_back 1 replaces them by its
// output in one change, 0 shows the output. 0, or -1 when a temp file cannot be set up.
int         filter_text(Mark from, Mark to, const char* command, int read_back);
// The names with "*" and "?" expanded by the wildcard program, or names unchanged when the
// expansion fails. Names lying in scratch_block are expanded in place.
const char* expand_file_patterns(const char* names);
// HOME, else the directory part of program_path (cut in place), else null; kept once found.
const char* home_directory(char* program_path);
// name in single quotes for the shell, so that it reaches a program as one argument.
std::string shell_quoted(const char* name);
// The text that puts name, as one literal piece, at the end of the shell command line
// `line`: as it stands when it holds only letters, digits and "_./+,:=-", otherwise quoted
// for the quotes, "$(" and backquotes open there, so that it never ends them.
std::string shell_word_at(const char* line, const char* name);
// Builds the temp name for template ("soXXXXXX", "siXXXXXX", the X's random) in the
// directory option and creates it exclusively (mode 0600), skipping names that exist in any
// form; its handle (text-mode or untranslated), or -1 with name empty after a message. name
// gets the path.
int         create_temp_file(const char* template_name, char* name, int size, bool text);

}  // namespace morak
