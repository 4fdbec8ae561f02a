// Ex commands from files and cut buffers: script files, the @ macro and the " comment.
#include "ex/scripts.h"

#include <cstring>

#include "cut/cut.h"
#include "ex/parser.h"
#include "extern/extern.h"
#include "platform/platform.h"
#include "screen/message.h"
#include "store/files.h"

namespace morak {

int macro_running = 0;

namespace {

constexpr int SCRIPT_BUFFER = 2048;  // bytes a script is read through; a longer line ends it
constexpr int MACRO_SIZE = 1000;     // a macro's text: at most 999 bytes
constexpr int MAX_SCRIPT_DEPTH = 16; // scripts sourcing scripts, so a loop cannot exhaust the stack
// Lines that the scripts below one outermost script may run in all: scripts that each
// source several others would otherwise multiply their work at every level.
constexpr long NESTED_LINE_BUDGET = 100000;
constexpr char CTRL_V = 0x16;        // quotes "|" in script lines

int  script_depth = 0;         // scripts running now
long nested_lines = 0;         // lines run so far by scripts below the outermost one
bool scripts_ended = false;    // a limit was reached: every running script stops

}  // namespace

int run_script(const char* name) {
    u_line_number = 0;
    if (scripts_ended) return 1;
    if (script_depth >= MAX_SCRIPT_DEPTH) {
        show_message("Scripts nested too deeply: \"%s\" not run", name);
        scripts_ended = true;
        return 1;
    }
    int fd = file_open(name, OPEN_READ, true);
    if (fd < 0) {
        report_not_regular(name);
        return 0;
    }
    if (script_depth == 0) nested_lines = 0;
    script_depth++;
    char buffer[SCRIPT_BUFFER];
    long have = file_read(fd, buffer, sizeof buffer);
    if (have < 0) have = 0;
    while (have > 0 && !scripts_ended && !stop_requested()) {
        char* newline = static_cast<char*>(std::memchr(buffer, '\n', static_cast<std::size_t>(have)));
        if (!newline) break;
        *newline = '\0';
        char* line = skip_blanks(buffer);
        if (*line) {
            if (script_depth > 1 && ++nested_lines > NESTED_LINE_BUDGET) {
                show_message("Nested scripts ran too many lines: stopped in \"%s\"", name);
                scripts_ended = true;
                break;
            }
            run_ex_command(line, CTRL_V);
        }
        long used = newline - buffer + 1;
        std::memmove(buffer, buffer + used, static_cast<std::size_t>(have - used));
        have -= used;
        long more = file_read(fd, buffer + have, sizeof buffer - static_cast<std::size_t>(have));
        if (more > 0) have += more;
    }
    file_close(fd);
    script_depth--;
    if (script_depth == 0) scripts_ended = false;
    return 1;
}

void run_exfile_script() {
    const char* home = home_directory(nullptr);
    if (!home || !*home) return;
    char path[1024];
    path_join(path, sizeof path, home, "exfile.rc");
    run_script(path);
    file_flags &= static_cast<std::uint16_t>(~FILE_MODIFIED);
}

void cmd_source(Mark, Mark, int, int, char* argument) {
    if (!*argument) {
        show_message("\"source\" requires a filename");
        return;
    }
    run_script(argument);
}

void cmd_at(Mark, Mark, int, int, char* argument) {
    if (macro_running) {
        show_message("@ macros can't be nested");
        return;
    }
    macro_running = 1;
    if (*argument == '"') argument++;
    int name = static_cast<unsigned char>(*argument);
    char text[MACRO_SIZE];
    int length = 0;
    if (name < 'a' || name > 'z') {
        show_message("@ requires a cut buffer name (a-z)");
    } else if ((length = cut_buffer_text(name, text, MACRO_SIZE)) <= 0) {
        show_message("buffer \"%c is empty", name);
    } else if (length >= MACRO_SIZE) {
        show_message("buffer \"%c is too large to execute", name);
    } else {
        text[length] = '\0';
        char* line = text;
        while (*line && !stop_requested()) {
            char* newline = std::strchr(line, '\n');
            char* next = newline ? newline + 1 : line + std::strlen(line);
            if (newline) *newline = '\0';
            if (*line) run_ex_command(line, '\\');
            line = next;
        }
    }
    macro_running = 0;
}

void cmd_comment(Mark, Mark, int, int, char*) {}

}  // namespace morak
