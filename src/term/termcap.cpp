// The terminal capability database: the built-in descriptions, the selection by terminal
// name (TERMCAP, the built-in names, then the system's terminfo database) and the number,
// flag and string queries over a termcap text.
#include "term/termcap.h"

#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "term/terminfo.h"

namespace morak {

const char* current_term_entry = nullptr;   // the selected description; never copied

namespace {

// Entry A, the ANSI console driver with line insertion; ESC is stored raw. Entry B is the
// same text without its first two fields.
constexpr char entry_a[] =
    ":al=\x1b[L"
    ":dl=\x1b[M"
    ":am:bs"
    ":ce=\x1b[K"
    ":cl=\x1b[2J:"
    ":cm=\x1b[%i%d;%dH"
    ":co#80"
    ":do=\x1b[B:"
    ":k1=#;:k2=#<:k3=#=:k4=#>:k5=#?:k6=#@:k7=#A:k8=#B:k9=#C:k0=#D:"
    ":s1=#T:s2=#U:s3=#V:s4=#W:s5=#X:s6=#Y:s7=#Z:s8=#[:s9=#\\:s0=#]:"
    ":c1=#^:c2=#_:c3=#`:c4=#a:c5=#b:c6=#c:c7=#d:c8=#e:c9=#f:c0=#g:"
    ":a1=#h:a2=#i:a3=#j:a4=#k:a5=#l:a6=#m:a7=#n:a8=#o:a9=#p:a0=#q:"
    ":kd=#P:kh=#G:kH=#O:kI=#R:kD=#S:kl=#K:kN=#Q:kP=#I:kr=#M:ku=#H:"
    ":li#25"
    ":md=\x1b[1m"
    ":me=\x1b[m"
    ":nd=\x1b[C"
    ":se=\x1b[m"
    ":so=\x1b[7m:"
    ":ue=\x1b[m"
    ":up=\x1b[A"
    ":us=\x1b[4m"
    ":";
constexpr std::size_t ENTRY_B_OFFSET = sizeof ":al=\x1b[L:dl=\x1b[M" - 1;
constexpr const char* entry_b = entry_a + ENTRY_B_OFFSET;
constexpr char entry_unknown[] = ":";

struct BuiltinTerminal {
    const char* name;
    const char* description;
};
constexpr BuiltinTerminal builtin_terminals[] = {
//   name        description
    {"fansi",    entry_a},
    {"nnansi",   entry_a},
    {"nansi",    entry_a},
    {"pcbios",   entry_a},
    {"ansi",     entry_b},
    {"dosansi",  entry_b},
    {"unknown",  entry_unknown},
};
static_assert(sizeof builtin_terminals / sizeof builtin_terminals[0] == 7);

// The value of capability code when its first field has the kind byte, else null.
const char* find_cap(const char* code, char kind) {
    if (current_term_entry == nullptr || code == nullptr || code[0] == '\0' || code[1] == '\0')
        return nullptr;
    for (const char* p = current_term_entry; *p; ++p) {
        if (*p != ':') continue;
        if (p[1] != code[0] || p[1] == '\0' || p[2] != code[1]) continue;
        char k = p[3];
        // A flag in a last field without its closing ':' still counts.
        if (k == kind || (kind == ':' && k == '\0')) return p + 4 - (k == '\0');
        return nullptr;
    }
    return nullptr;
}

}  // namespace

int find_term_entry(const char* name) {
    std::size_t length = std::strlen(name);
    if (const char* termcap = env_get("TERMCAP")) {
        for (const char* p = termcap; *p && *p != ':'; ++p)
            if (std::strncmp(p, name, length) == 0) {
                current_term_entry = termcap;
                return 1;
            }
    }
    for (const BuiltinTerminal& t : builtin_terminals)
        if (std::strcmp(t.name, name) == 0) {
            current_term_entry = t.description;
            return 1;
        }
    if (const char* text = terminfo_description(name)) {
        current_term_entry = text;
        return 1;
    }
    return 0;
}

int cap_number(const char* code) {
    const char* v = find_cap(code, '#');
    if (v == nullptr) return -1;
    int n = 0;
    for (; *v >= '0' && *v <= '9'; ++v)
        if (n < 100000000) n = n * 10 + (*v - '0');
    return n;
}

int cap_flag(const char* code) { return find_cap(code, ':') != nullptr ? 1 : 0; }

char* cap_string(const char* code, char** area, char* area_end) {
    const char* v = find_cap(code, '=');
    if (v == nullptr) return nullptr;
    char* start = *area;
    char* w = start;
    for (; *v && *v != ':'; ++v) {
        char c = *v;
        if (c == '\\' && v[1] == 'E') {
            c = 0x1B;
            ++v;
        }
        if (area_end && w + 1 >= area_end) return nullptr;   // no room: treated as absent
        *w++ = c;
    }
    if (area_end && w >= area_end) return nullptr;
    *w++ = '\0';
    *area = w;
    return start;
}

const char* cursor_motion(const char* cm, int column, int row) {
    static char motion[30];
    char second = cm && cm[0] ? cm[1] : '\0';
    if (second == 'Y' || second == '=') {
        motion[0] = 0x1B;
        motion[1] = second;
        motion[2] = static_cast<char>(row + 32);
        motion[3] = static_cast<char>(column + 32);
        motion[4] = '\0';
    } else {
        std::snprintf(motion, sizeof motion, "\x1b[%d;%dH", row + 1, column + 1);
    }
    return motion;
}

void put_cap(const char* text, int, void (*output)(int c)) {
    if (text == nullptr) return;
    for (const char* p = text; *p; ++p) output(static_cast<unsigned char>(*p));
}

}  // namespace morak
