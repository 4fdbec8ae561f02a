// Fuzzing set and the conditions: the input is one flags byte and a set argument (up to a
// NUL). The argument goes to set_options, to eval_operand and to the if / and / or handler,
// each on its own copy; then the set display runs. No command is ever run: then and else
// are left out. Every option is put back to its start-up value before each input.
// Flags: bit 0 a text is loaded, bit 1 safer, bit 2 the condition flag starts true,
// bits 3-4 if / and / or, bits 5-6 the size of eval_operand's output, bit 7 "set all".
//   build-fuzz/fuzz/options -max_total_time=300 -dict=fuzz/options.dict fuzz/corpus/options
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "main/entry.h"
#include "ex/option_cmds.h"
#include "ex/table.h"
#include "options/options.h"
#include "platform/platform.h"
#include "store/blocks.h"
#include "store/files.h"
#include "store/lines.h"
#include "term/console.h"
#include "term/term.h"

namespace {

using namespace morak;

// The bytes an option's value occupies.
std::size_t value_size(const OptionEntry& o) {
    return o.type == OPT_BOOLEAN ? 1 : o.type == OPT_NUMBER ? sizeof(NumberOption) : o.capacity;
}

// Every option's value bytes and flags, to compare or to put back.
struct Snapshot {
    std::vector<std::string>   values;
    std::vector<unsigned char> flags;
    int rows = 0, columns = 0;

    void take() {
        values.clear();
        flags.clear();
        for (const OptionEntry* o = option_table; o->name; ++o) {
            values.emplace_back(static_cast<const char*>(o->value), value_size(*o));
            flags.push_back(o->flags);
        }
        rows = screen_rows;
        columns = screen_cols;
    }
    void restore() const {
        for (int i = 0; option_table[i].name; ++i) {
            std::memcpy(option_table[i].value, values[i].data(), values[i].size());
            option_table[i].flags = flags[i];
        }
        screen_rows = rows;
        screen_cols = columns;
    }
};

Snapshot start_up;
int      out_fd = -1;        // standard output, a file, so that the display can be read back
char     out_name[64];

void fail(const char* what, const char* option = "") {
    char text[160];
    std::snprintf(text, sizeof text, "options fuzz: %s %s\n", what, option);
    file_write(2, text, std::strlen(text));
    std::abort();
}

void expect(bool ok, const char* what, const char* option = "") {
    if (!ok) fail(what, option);
}

long output_position() {
    flush_output();
    return file_seek(1, 0, 1);
}

void check_values(const Snapshot& before, bool loaded, bool safer) {
    for (int i = 0; option_table[i].name; ++i) {
        const OptionEntry& o = option_table[i];
        bool changed = before.values[i] != std::string(static_cast<const char*>(o.value), value_size(o));
        const char* name = o.name;
        if (changed) {
            expect(before.flags[i] & OPT_CAN_SET, "changed though it can't be altered:", name);
            expect(!(safer && (o.flags & OPT_UNSAFE)), "an unsafe option changed under safer:", name);
            expect(!(loaded && (o.flags & OPT_STARTUP_ONLY)), "a start-up option changed with a text loaded:", name);
        }
        switch (o.type) {
            case OPT_BOOLEAN:
                if (std::strcmp(name, "timeout") != 0)
                    expect(*static_cast<unsigned char*>(o.value) <= 1, "a boolean is neither 0 nor 1:", name);
                break;
            case OPT_NUMBER: {
                const NumberOption& n = *static_cast<const NumberOption*>(o.value);
                if (changed) expect(n.min <= n.value && n.value <= n.max, "a number was stored out of range:", name);
                break;
            }
            default:
                expect(std::memchr(o.value, 0, o.capacity) != nullptr, "a string is not terminated in its buffer:", name);
        }
    }
    expect(screen_rows == opt_lines.value && screen_cols == opt_columns.value, "the screen size does not follow lines and columns");
    if (opt_novice) expect(opt_report.value == 1 && opt_showmode && !opt_magic, "novice did not force report, showmode and magic");
    if (opt_readonly) expect(file_flags & FILE_READONLY, "readonly did not mark the text read-only");
}

void check_operand(const std::string& argument, std::size_t room) {
    std::string text = argument;
    std::vector<char> out(room, '\x55');
    char* rest = eval_operand(text.data(), out.data(), room);
    if (!rest) return;
    expect(rest >= text.data() && rest <= text.data() + text.size(), "eval_operand returned a position outside its text");
    expect(std::memchr(out.data(), 0, room) != nullptr, "eval_operand left its output unterminated");
}

// The display: every row within the screen's width (or one entry's), and no more bytes
// than every option on a row of its own.
void check_display(bool all) {
    long start = output_position();
    show_options(all);
    long end = output_position();
    expect(start >= 0 && end >= start, "the display could not be measured");
    constexpr long WIDEST_ENTRY = 12 + 20 + 2;   // the longest name, a cut value, the gap
    expect(end - start <= OPTION_COUNT * (WIDEST_ENTRY + 2), "the display is longer than every option on a row");
    std::string shown(static_cast<std::size_t>(end - start), '\0');
    int reader = file_open(out_name, OPEN_READ, false);
    if (reader < 0) fail("the display could not be read back");
    file_seek(reader, start, 0);
    long got = file_read(reader, shown.data(), shown.size());
    file_close(reader);
    expect(got == end - start, "the display could not be read back");
    // A layout of several columns stays below screen_cols - 1; the blanks after the last
    // entry of a full row may add two.
    long width_limit = screen_cols > WIDEST_ENTRY ? screen_cols : WIDEST_ENTRY;
    long row = 0;
    for (char c : shown) {
        if (c == '\n') {
            row = 0;
        } else if (c != '\r') {
            if (++row > width_limit) {
                char detail[64];
                std::snprintf(detail, sizeof detail, "(%ld bytes, %d columns)", row, screen_cols);
                fail("a display row is wider than the screen", detail);
            }
        }
    }
}

void set_up() {
    connect_layers();
    setenv("HOME", "", 1);             // no exfile.rc runs when a text is loaded
    setenv("TERM", "ansi", 1);
    unsetenv("TERMCAP");
    setenv("MORAK_FUZZ_EMPTY", "", 1);
    setenv("MORAK_FUZZ_LONG", std::string(3000, 'x').c_str(), 1);   // a value longer than scratch_block
    std::snprintf(out_name, sizeof out_name, "/tmp/morak-fuzz-options-%x.out", process_id());
    out_fd = file_open(out_name, OPEN_WRITE, false);
    if (out_fd < 0 || dup2_handle(out_fd, 1) < 0) fail("no file for standard output");
    edit_mode = EX_MODE;
    term_init();
    init_options();
    start_up.take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = (set_up(), true);
    (void)ready;
    if (size == 0) return 0;
    const unsigned flags = data[0];
    std::string argument(reinterpret_cast<const char*>(data + 1), size - 1);
    argument = argument.substr(0, argument.find('\0'));

    file_seek(1, 0, 0);   // every input writes its output over the last one's
    edit_mode = EX_MODE;
    bool loaded = flags & 1;
    if (loaded && temp_fd < 0) {
        temp_number = 0;
        start_up.restore();   // the temp directory may have been changed
        load_file(nullptr);
    } else if (!loaded && temp_fd >= 0) {
        discard_file(1);
    }
    start_up.restore();
    file_flags = 0;
    opt_safer = (flags >> 1) & 1;
    condition_flag = (flags >> 2) & 1;

    Snapshot before;
    before.take();
    const bool safer = opt_safer;
    std::string text = argument;
    set_options(text.data());
    check_values(before, loaded, safer);

    static constexpr std::size_t ROOMS[] = {1, 7, 80, SCRATCH_SIZE};
    check_operand(argument, ROOMS[(flags >> 5) & 3]);

    static constexpr int CODES[] = {CODE_IF, CODE_AND, CODE_OR, CODE_IF};
    text = argument;
    cmd_if(0, 0, CODES[(flags >> 3) & 3], 0, text.data());
    expect(condition_flag == 0 || condition_flag == 1, "the condition flag is neither 0 nor 1");

    // "set pcbios" sends output through the console driver, with its own buffer and
    // sequences: measure the display on the escape-sequence path.
    con_flush();
    opt_pcbios = 0;
    check_display(flags & 0x80);
    return 0;
}
