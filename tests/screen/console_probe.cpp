// A helper for the console screen tests: "keys" prints each key the console reader returns
// (in hex, one per line) until "q"; "draw" puts text through the console driver.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "term/console.h"
#include "term/term.h"

using namespace morak;

namespace {

void print_line(const char* text) {
    for (const char* p = text; *p; ++p) con_put_char(static_cast<unsigned char>(*p));
    con_put_char('\n');
}

int read_keys(int timeout_tenths) {
    con_raw_mode(1);
    print_line("ready");
    con_flush();
    for (;;) {
        char key[4];
        int n = con_read_key(key, sizeof key, timeout_tenths);
        char line[32];
        if (n == 0) std::snprintf(line, sizeof line, "timeout");
        else if (n < 0) std::snprintf(line, sizeof line, "end");
        else if (n == 1) std::snprintf(line, sizeof line, "key %02x", static_cast<unsigned char>(key[0]));
        else std::snprintf(line, sizeof line, "key %02x %02x", static_cast<unsigned char>(key[0]), static_cast<unsigned char>(key[1]));
        print_line(line);
        con_flush();
        if (n < 0 || (n == 1 && key[0] == 'q')) break;
    }
    con_raw_mode(0);
    return 0;
}

// Row 0 filled past the margin, an erase in the middle of row 3, row operations on row 5
// and the teletype scroll at the bottom.
int draw() {
    screen_rows = con_rows();
    screen_cols = con_columns();
    con_goto(0, 0);
    for (int i = 0; i < screen_cols + 3; ++i) con_put_char('a' + i % 26);
    con_put_char('!');
    con_goto(0, 3);
    for (int i = 0; i < 20; ++i) con_put_char('x');
    con_goto(10, 3);
    current_role = ROLE_STANDOUT;
    con_erase_eol();
    current_role = ROLE_NORMAL;
    con_put_char('N');
    con_goto(0, 5);
    print_line("row5");
    print_line("row6");
    con_goto(2, 5);
    con_insert_row();
    con_put_char('I');
    con_goto(0, screen_rows - 1);
    for (int i = 0; i < screen_cols; ++i) con_put_char('z');
    con_put_char('B');
    con_flush();
    // Stay until told to go, so that the terminal keeps its last state for the test.
    char key[4];
    con_raw_mode(1);
    con_read_key(key, sizeof key, 0);
    con_raw_mode(0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "draw") == 0) return draw();
    int timeout = argc > 2 ? std::atoi(argv[2]) : 0;
    return read_keys(timeout);
}
