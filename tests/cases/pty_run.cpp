// Runs the editor on "file" in a pseudo-terminal (80x25, the TERM, HOME, TMP, EXINIT and
// LC_ALL of this process, the current directory; a UTF-8 terminal for a UTF-8 locale), types
// the keys of a key-case file line by line, and writes the screen as it then stands, one row
// per line. Unless the keys ended the editor, it then writes the text and quits. Exit status:
// the editor's, or 125 when it did not end.
//   pty_run EDITOR KEYS SCREEN_OUT
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"

namespace {

std::string from_env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

int main(int argc, char** argv) {
    namespace st = morak::screen_test;
    if (argc != 4) {
        std::fprintf(stderr, "usage: pty_run EDITOR KEYS SCREEN_OUT\n");
        return 2;
    }
    std::ifstream keys_file(argv[2], std::ios::binary);
    if (!keys_file) {
        std::fprintf(stderr, "pty_run: cannot read %s\n", argv[2]);
        return 2;
    }

    st::Options options;
    options.program = argv[1];
    options.args = {"file"};
    options.term = from_env("TERM");
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return 2;
    options.cwd = cwd;
    options.env = {{"HOME", from_env("HOME")}, {"TMP", from_env("TMP")}, {"EXINIT", from_env("EXINIT")}};
    // A case in a UTF-8 locale gets a UTF-8 terminal.
    std::string locale = from_env("LC_ALL");
    if (!locale.empty()) options.env.emplace_back("LC_ALL", locale);
    options.utf8 = locale.find("UTF-8") != std::string::npos || locale.find("utf8") != std::string::npos;
    st::Screen screen(options);
    screen.settle(100);

    // One line of keys at a time: a bell drops the keys typed ahead of it, as on a terminal,
    // so each line waits for the one before it to be done.
    std::string line;
    while (std::getline(keys_file, line)) {
        screen.type(st::keys(line));
        screen.settle(60);
    }

    std::ofstream(argv[3], std::ios::binary) << screen.text();

    if (!screen.wait_exit(50)) {
        screen.type(st::keys("<esc>:w<cr>:q<cr>"));
        if (!screen.wait_exit(5000)) {
            std::fprintf(stderr, "pty_run: the editor did not end\n");
            return 125;
        }
    }
    return screen.exit_status();
}
