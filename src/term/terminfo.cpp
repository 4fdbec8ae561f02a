// The system's terminal descriptions: the capabilities the editor reads, taken from the
// terminfo database with ncurses' tgetent, tgetstr, tgetnum and tgetflag and written as a
// description in termcap syntax. Key strings are written as the keyboard layer delivers the
// keys ('#' and a PC scan code for the keys it knows), so that maps of them match.
#include "term/terminfo.h"

#include <termcap.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace morak {

namespace {

constexpr int DESCRIPTION_SIZE = 4096;
char description[DESCRIPTION_SIZE];   // the description last made, NUL-terminated
int  description_length = 0;          // bytes in description

constexpr int VALUE_SIZE = 256;       // longest string value taken over

// A string capability: its code in the description and the name the database knows it by.
struct StringCap {
    const char* code;     // code in the description
    const char* source;   // name asked of the database
    bool        key;      // a key string, written as the keyboard layer delivers it
};
// In the order term_setup reads them, each code once.
constexpr StringCap string_caps[] = {
//   code  source key
    {"up", "up", false},
    {"vb", "vb", false},
    {"cm", "cm", false},
    {"ch", "ch", false},   // column-only move
    {"cv", "cv", false},   // row-only move
    {"so", "so", false},
    {"se", "se", false},
    {"ti", "ti", false},
    {"te", "te", false},
    {"us", "us", false},
    {"ue", "ue", false},
    {"md", "md", false},
    {"me", "me", false},
    {"as", "ZH", false},   // italics; the database's own "as" is the line-drawing set
    {"ae", "ZR", false},
    {"mv", "mv", false},
    {"al", "al", false},
    {"dl", "dl", false},
    {"ce", "ce", false},
    {"sr", "sr", false},
    {"im", "im", false},
    {"ei", "ei", false},
    {"ic", "ic", false},
    {"dc", "dc", false},
    {"ks", "ks", false},
    {"ke", "ke", false},
    {"ku", "ku", true },
    {"kd", "kd", true },
    {"kr", "kr", true },
    {"kl", "kl", true },
    {"kP", "kP", true },
    {"kN", "kN", true },
    {"kh", "kh", true },
    {"kH", "@7", true },   // End; the database's own "kH" is the last-line key
    {"kI", "kI", true },
    {"kD", "kD", true },
    {"K1", "K1", true },
    {"K2", "K2", true },
    {"K4", "K4", true },
    {"K5", "K5", true },
    {"PU", "PU", true },
    {"PD", "PD", true },
    {"HM", "HM", true },
    {"EN", "EN", true },
    {"cQ", "cQ", false},
    {"cX", "cX", false},
    {"cV", "cV", false},
    {"cI", "cI", false},
    {"cR", "cR", false},
    {"ve", "ve", false},
    {"vs", "vs", false},
};

constexpr const char* number_caps[] = {"co", "li", "ug"};
constexpr const char* flag_caps[] = {"am", "xn", "pt"};

constexpr int FUNCTION_KEY_COUNT = 63;   // F1 ... F63 in the database

// The function-key families the description names: plain, shifted, with Ctrl, with Alt.
struct KeyFamily {
    char          letter;   // first byte of the description code
    unsigned char first;    // scan code of F1
};
constexpr KeyFamily key_families[] = {{'k', SCAN_F1}, {'s', SCAN_SHIFT_F1}, {'c', SCAN_CTRL_F1}, {'a', SCAN_ALT_F1}};

bool written(const char* code) {
    for (int i = 0; i + 3 < description_length; ++i)
        if (description[i] == ':' && description[i + 1] == code[0] && description[i + 2] == code[1])
            return true;
    return false;
}

// Appends "code", the kind byte and value, and the closing ':'; a field that does not fit
// is left out.
void add_field(const char* code, const char* kind_and_value) {
    int room = DESCRIPTION_SIZE - description_length;
    int n = std::snprintf(description + description_length, static_cast<std::size_t>(room), "%.2s%s:",
                          code, kind_and_value);
    if (n > 0 && n < room) description_length += n;
    else description[description_length] = '\0';
}

// The value without its padding ("$<5>", "$<2*/>"); false when termcap syntax cannot hold it
// (a ':' or a backslash before 'E' in it) or it is too long.
bool clean_value(const char* in, char* out) {
    int n = 0;
    for (const char* p = in; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* q = p + 2;
            while ((*q >= '0' && *q <= '9') || *q == '.' || *q == '*' || *q == '/') ++q;
            if (*q == '>') {
                p = q;
                continue;
            }
        }
        if (*p == ':' || (*p == '\\' && p[1] == 'E')) return false;
        if (n + 1 >= VALUE_SIZE) return false;
        out[n++] = *p;
    }
    out[n] = '\0';
    return true;
}

// A key string as the keyboard layer delivers the key: when the whole string is one key it
// knows, '#' and its scan code; otherwise the bytes as they are, which it passes on one by one.
void key_form(char* value) {
    int length = static_cast<int>(std::strlen(value));
    char out[2];
    int produced = 0;
    int used = decode_key(reinterpret_cast<const unsigned char*>(value), length, true, out, &produced);
    if (used != length || produced != 2) return;
    value[0] = out[0];
    value[1] = out[1];
    value[2] = '\0';
}

// The value of a string capability in description form; false when absent or unusable.
bool string_value(const char* source, bool key, char* value) {
    const char* s = tgetstr(source, nullptr);
    if (s == nullptr || !clean_value(s, value)) return false;
    if (key) key_form(value);
    return true;
}

void add_string(const char* code, const char* value) {
    char field[VALUE_SIZE + 2];
    std::snprintf(field, sizeof field, "=%s", value);
    add_field(code, field);
}

// The database's name of function key n (1 ... 63): k1 ... k9, k;, then F1 ... F9, FA ... FZ
// and Fa ... Fr.
void function_key_name(int n, char name[3]) {
    int i = n - 11;
    name[0] = n <= 10 ? 'k' : 'F';
    name[1] = n <= 9 ? static_cast<char>('0' + n) : n == 10 ? ';'
            : i < 9 ? static_cast<char>('1' + i) : i < 35 ? static_cast<char>('A' + i - 9)
            : static_cast<char>('a' + i - 35);
    name[2] = '\0';
}

// The function keys go to the code of the key they deliver: a key that arrives as shifted F1
// is "s1" whatever its number in the database. F1 ... F10 the keyboard layer does not know
// keep their own codes, k1 ... k9 and k0.
void add_function_keys() {
    for (int n = 1; n <= FUNCTION_KEY_COUNT; ++n) {
        char name[3];
        function_key_name(n, name);
        char value[VALUE_SIZE];
        if (!string_value(name, true, value)) continue;
        char code[3] = {0, 0, 0};
        if (value[0] == '#' && value[1] && !value[2]) {
            unsigned char scan = static_cast<unsigned char>(value[1]);
            for (const KeyFamily& f : key_families)
                if (scan >= f.first && scan < f.first + 10) {
                    int k = scan - f.first;
                    code[0] = f.letter;
                    code[1] = k < 9 ? static_cast<char>('1' + k) : '0';
                }
        } else if (n <= 10) {
            code[0] = 'k';
            code[1] = n < 10 ? static_cast<char>('0' + n) : '0';
        }
        if (code[0] && !written(code)) add_string(code, value);
    }
}

}  // namespace

const char* terminfo_description(const char* name) {
    char entry[2048];   // not used by this library, which keeps the entry itself
    if (tgetent(entry, name) != 1) return nullptr;
    description[0] = ':';
    description[1] = '\0';
    description_length = 1;

    for (const char* code : number_caps) {
        int n = tgetnum(code);
        if (n < 0) continue;
        char field[16];
        std::snprintf(field, sizeof field, "#%d", n);
        add_field(code, field);
    }
    for (const char* code : flag_caps) {
        bool on = tgetflag(code) > 0;
        // Tabs: a tab moves to stops that are set every 8 columns.
        if (code[0] == 'p') {
            const char* tab = tgetstr("ta", nullptr);
            on = on || (tab && std::strcmp(tab, "\t") == 0 && tgetnum("it") == 8);
        }
        if (on) add_field(code, "");
    }
    for (const StringCap& c : string_caps) {
        char value[VALUE_SIZE];
        if (string_value(c.source, c.key, value)) add_string(c.code, value);
    }
    add_function_keys();
    return description;
}

}  // namespace morak
