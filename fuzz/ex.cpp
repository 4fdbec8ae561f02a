// Fuzzing the ex command line: each input is a few ex lines, run one after another over a
// small text with two-byte characters, tabs and an empty line, reloaded for every input.
// Unsafe commands are off ("safer"); keys that commands read (appended text, the confirm
// answer) come from a fixed source that ends any input at once.
//   build-fuzz/fuzz/ex -max_total_time=180 -dict=fuzz/ex.dict fuzz/corpus/ex
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cut/cut.h"
#include "ex/option_cmds.h"
#include "ex/parser.h"
#include "main/entry.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/keys.h"
#include "store/files.h"
#include "store/lines.h"
#include "term/term.h"

namespace {

using namespace morak;

constexpr char TEXT[] =
    "one two three\n"
    "\tindented line.  Sentence\n"
    "\n"
    "a\xb0\xa1" "b \xb0\xa1\xb0\xa1 end\n"
    "[brackets] (parens) {braces}\n"
    "last\n";
constexpr int EX_LINE = 150;  // the ex loop's line buffer

char text_name[64];

// Every key a command asks for: "." then a newline, which ends appended text at once.
int fixed_keys(char* buffer, int, int) {
    static int turn = 0;
    buffer[0] = (turn++ & 1) ? '\n' : '.';
    return 1;
}

void set_up() {
    connect_layers();
    term_init();
    init_options();
    build_char_classes(opt_flipcase);
    key_source = fixed_keys;
    std::snprintf(text_name, sizeof text_name, "/tmp/morak-fuzz-%x.txt", process_id());
    int fd = file_open(text_name, OPEN_WRITE, false);
    if (fd >= 0) {
        file_write(fd, TEXT, sizeof TEXT - 1);
        file_close(fd);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = (set_up(), true);
    (void)ready;
    init_options();  // options an earlier input set must not leak into this one
    build_char_classes(opt_flipcase);
    opt_safer = 1;
    edit_mode = EX_MODE;
    discard_file(1);
    free_all_buffers();  // so that no cut buffer keeps an old temp file alive
    temp_number = 0;     // temp names are numbered per process: start again for each input
    load_file(text_name);
    std::size_t at = 0;
    while (at < size && edit_mode == EX_MODE) {
        char line[EX_LINE];
        std::size_t n = 0;
        while (at < size && data[at] != '\n' && n < sizeof line - 1) line[n++] = static_cast<char>(data[at++]);
        if (at < size && data[at] == '\n') at++;
        line[n] = '\0';
        if (n == 0) std::snprintf(line, sizeof line, ".+1");
        run_ex_command(line, '\\');
    }
    return 0;
}
