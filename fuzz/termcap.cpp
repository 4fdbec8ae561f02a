// Fuzzing the terminal description: the input is a terminal name up to the first newline and
// a TERMCAP text after it (no newline: TERMCAP unset; the text ends at a NUL). It drives the
// selection, every capability query with areas of several sizes, cursor motion and, when the
// description would not end the program, the whole terminal set-up.
//   build-fuzz/fuzz/termcap -max_total_time=300 -dict=fuzz/termcap.dict fuzz/corpus/termcap
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

#include "main/entry.h"
#include "options/options.h"
#include "platform/platform.h"
#include "screen/keys.h"
#include "term/console.h"
#include "term/term.h"
#include "term/termcap.h"

namespace {

using namespace morak;

// Codes the terminal set-up reads, besides those the input's own fields name.
constexpr const char* KNOWN_CODES[] = {
    "up", "vb", "cm", "so", "se", "ti", "te", "ug", "us", "ue", "md", "me", "as", "ae", "mv",
    "al", "dl", "ce", "sr", "im", "ei", "ic", "dc", "am", "xn", "pt", "li", "co", "ks", "ke",
    "ku", "kd", "kr", "kl", "kP", "kN", "kh", "kH", "kI", "kD", "K1", "K2", "K4", "K5", "PU",
    "PD", "HM", "EN", "k0", "s9", "c5", "a1", "cQ", "cX", "cV", "cI", "cR", "ve", "vs",
    "", "u",
};

void fail(const char* what) {
    const char* text = "termcap fuzz: ";
    file_write(2, text, std::strlen(text));
    file_write(2, what, std::strlen(what));
    file_write(2, "\n", 1);
    std::abort();
}

void expect(bool ok, const char* what) {
    if (!ok) fail(what);
}

// Is name found where the selection looks for it: at a position before the first ':' of
// the TERMCAP text, compared over strlen(name) bytes?
bool named_in(const std::string& termcap, const std::string& name) {
    std::size_t names_end = termcap.find(':');
    if (names_end == std::string::npos) names_end = termcap.size();
    for (std::size_t p = 0; p < names_end; ++p)
        if (termcap.compare(p, name.size(), name) == 0) return true;
    return false;
}

// cap_string into an area of exactly `size` bytes, so that a write past it is caught.
// Returns the copy (or "" with *found false).
std::string bounded_string(const char* code, std::size_t size, bool* found) {
    std::vector<char> area(size);
    char* start = area.data();
    char* position = start;
    char* copy = cap_string(code, &position, start + size);
    *found = copy != nullptr;
    if (!copy) {
        expect(position == start, "an absent string moved the write position");
        return "";
    }
    std::size_t length = strnlen(copy, static_cast<std::size_t>(start + size - copy));
    expect(copy == start, "the copy does not start at the write position");
    expect(copy + length < start + size, "the copy is not terminated inside its area");
    expect(position == copy + length + 1, "the write position is not just past the copy");
    return std::string(copy, length);
}

// The byte after the code in the first field that begins with it ('\0' also for a flag in
// a last field without its ':'), or 1 when no field begins with it.
int kind_of_first_field(const char* code) {
    if (!code[0] || !code[1]) return 1;
    for (const char* p = std::strchr(current_term_entry, ':'); p; p = std::strchr(p + 1, ':'))
        if (p[1] == code[0] && p[2] == code[1]) return p[3];
    return 1;
}

void query(const char* code, std::size_t entry_length) {
    int number = cap_number(code);
    int flag = cap_flag(code);
    expect(number >= -1, "a number below -1");
    expect(flag == 0 || flag == 1, "a flag other than 0 or 1");

    bool found = false;
    std::string whole = bounded_string(code, entry_length + 1, &found);
    int kind = kind_of_first_field(code);
    expect((number >= 0) == (kind == '#'), "a number not decided by the first field of its code");
    expect(flag == (kind == ':' || kind == '\0'), "a flag not decided by the first field of its code");
    expect(found == (kind == '='), "a string not decided by the first field of its code");
    if (found) {
        expect(whole.find(':') == std::string::npos, "a string value holds ':'");
        expect(whole.find("\\E") == std::string::npos, "a backslash-E pair was not turned into ESC");
    }
    for (std::size_t size : {std::size_t{1}, std::size_t{4}, std::size_t{9}}) {
        bool fits = false;
        std::string part = bounded_string(code, size, &fits);
        expect(fits == (found && whole.size() < size), "a small area changed what was found");
        if (fits) expect(part == whole, "a small area changed the copy");
    }
}

void check_motion(const char* cm) {
    for (int column : {0, 5, 79, 200}) {
        for (int row : {0, 10, 24, 150}) {
            const char* motion = cursor_motion(cm, column, row);
            std::size_t length = strnlen(motion, 30);
            expect(length < 30, "cursor motion is not terminated in its 30 bytes");
            char second = cm && cm[0] ? cm[1] : '\0';
            if (second == 'Y' || second == '=') {
                auto byte = [&](int i) { return static_cast<unsigned char>(motion[i]); };
                expect(length == 4 && byte(0) == 0x1b && byte(1) == static_cast<unsigned char>(second) &&
                           byte(2) == row + 32 && byte(3) == column + 32,
                       "the row-first form is not ESC, the byte, row + 32, column + 32");
            } else {
                expect(length >= 6 && motion[0] == 0x1b && motion[1] == '[' && motion[length - 1] == 'H',
                       "the bracket form is not ESC [ row ; column H");
            }
        }
    }
}

// Would term_setup end the program for the selected description? It does for a screen size
// below 2 rows or 30 columns when the console reports none.
bool set_up_would_exit() {
    int rows = con_rows(), columns = con_columns();
    if (rows >= 2 && columns >= 30) return false;
    int li = cap_number("li"), co = cap_number("co");
    if (li <= 0) li = 24;
    if (co <= 0) co = 80;
    return li < 2 || co < 30;
}

void check_set_up() {
    const char* strings[] = {cap_up, cap_vb, cap_cm, cap_so, cap_se, cap_ti, cap_te, cap_us,
                             cap_ue, cap_md, cap_me, cap_as, cap_ae, cap_mv, cap_al, cap_dl,
                             cap_ce, cap_sr, cap_im, cap_ei, cap_ic, cap_dc, cap_ks, cap_ke,
                             cap_cQ, cap_cX, cap_cV, cap_cI, cap_cR};
    for (const char* s : strings) {
        expect(s != nullptr, "a capability string is null");
        expect(strnlen(s, CAPABILITY_AREA_SIZE) < CAPABILITY_AREA_SIZE, "a capability string overruns its area");
    }
    const char* keys[] = {cap_ku, cap_kd, cap_kr, cap_kl, cap_kP, cap_kN, cap_kh, cap_kH, cap_kI, cap_kD};
    for (const char* s : keys)
        expect(!s || strnlen(s, CAPABILITY_AREA_SIZE) < CAPABILITY_AREA_SIZE, "a key string overruns its area");
    for (const char* s : function_keys)
        expect(!s || strnlen(s, CAPABILITY_AREA_SIZE) < CAPABILITY_AREA_SIZE, "a function-key string overruns its area");
    expect(!cap_kl || std::strcmp(cap_kl, "\b") != 0, "a left-arrow string of one BS was kept");
    for (const char* a : attribute_strings)
        expect(strnlen(a, ATTRIBUTE_SIZE) < ATTRIBUTE_SIZE, "an attribute buffer is not terminated");
    expect(!cap_up[0] || !cap_cm[0] || !cap_ce[0] || visual_capable, "visual mode lost with up, cm and ce present");
    expect((cap_up[0] && cap_cm[0] && cap_ce[0]) || !visual_capable, "visual mode kept without up, cm or ce");
    expect((cap_so[0] != 0) == (cap_se[0] != 0), "only one of the standout pair is set");
    expect((cap_im[0] != 0) == (cap_ei[0] != 0), "only one of the insert-mode pair is set");
    expect(screen_rows >= 2 && screen_cols >= 30, "a screen below 2 rows or 30 columns was accepted");
    check_motion(cap_cm);
}

void set_up() {
    connect_layers();
    // Messages and screen output are not looked at: send them nowhere.
    int null_fd = ::open("/dev/null", O_WRONLY);  // a device: the editor's own opens refuse it
    if (null_fd >= 0) dup2_handle(null_fd, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = (set_up(), true);
    (void)ready;
    std::string input(reinterpret_cast<const char*>(data), size);
    input = input.substr(0, input.find('\0'));
    std::size_t cut = input.find('\n');
    std::string name = input.substr(0, cut);
    // The value lives in a buffer of our own: setenv would keep every old value.
    static char termcap_variable[16384] = "TERMCAP=";
    constexpr std::size_t PREFIX = sizeof "TERMCAP=" - 1;
    if (cut == std::string::npos) {
        unsetenv("TERMCAP");
    } else {
        std::snprintf(termcap_variable + PREFIX, sizeof termcap_variable - PREFIX, "%s", input.c_str() + cut + 1);
        putenv(termcap_variable);
    }
    const char* termcap = env_get("TERMCAP");

    current_term_entry = nullptr;
    int selected = find_term_entry(name.c_str());
    bool in_termcap = termcap && named_in(termcap, name);
    if (in_termcap) {
        expect(selected == 1 && current_term_entry == termcap, "a name in the names field did not select TERMCAP");
    } else if (selected) {
        expect(current_term_entry != termcap, "TERMCAP was selected without the name in its names field");
    }
    if (!selected) return 0;

    std::size_t entry_length = std::strlen(current_term_entry);
    for (const char* code : KNOWN_CODES) query(code, entry_length);
    for (const char* p = current_term_entry; *p; ++p) {
        if (*p != ':' || !p[1] || !p[2]) continue;
        const char code[3] = {p[1], p[2], '\0'};
        query(code, entry_length);
    }
    check_motion(nullptr);
    check_motion("");
    check_motion("\x1bY");
    check_motion(current_term_entry);

    if (set_up_would_exit()) return 0;
    edit_mode = EX_MODE;  // a missing capability's message is written at once, never waits
    opt_pcbios = name == "pcbios";
    visual_capable = 1;   // as at start-up: only term_setup clears it
    term_setup(name.c_str());
    check_set_up();
    output_fill = 0;
    return 0;
}
