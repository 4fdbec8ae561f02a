// The character module: the two-byte rule and UTF-8, what each character looks like on the
// terminal, and typed characters made text.
#include "store/chars.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "options/options.h"
#include "platform/platform.h"
#include "platform/utf8.h"
#include "store/lines.h"
#include "term/term.h"

namespace morak {

namespace {

using Byte = unsigned char;

constexpr int  MAX_MARKS = 31;                 // combining marks one character takes at most
const char     REPLACEMENT[] = "\xEF\xBF\xBD";  // U+FFFD, the visible form of a byte that is no character

Byte byte_at(const char* text, int i) { return static_cast<Byte>(text[i]); }

// Length of the well-formed UTF-8 sequence at i (i < length), 0 when byte i begins none.
int seq_len(const char* text, int length, int i) {
    return utf8_sequence_length(reinterpret_cast<const Byte*>(text) + i, length - i);
}

std::uint32_t decode(const char* text, int i, int n) {
    return utf8_code_point(reinterpret_cast<const Byte*>(text) + i, n);
}

// Columns of a code point (-1: not printable), the Basic Multilingual Plane cached.
int width_of(std::uint32_t cp) {
    static signed char cache[0x10000];  // width + 2; 0 not asked yet
    if (cp >= 0x10000) return unicode_width(cp);
    signed char& w = cache[cp];
    if (w == 0) w = static_cast<signed char>(unicode_width(cp) + 2);
    return w - 2;
}

// A code point that shows as a character of its own and may carry combining marks.
bool printable(std::uint32_t cp) {
    return cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0) && width_of(cp) >= 0;
}

// A combining mark (or another zero-width character): it belongs to the character before it.
bool is_mark(std::uint32_t cp) { return cp >= 0x300 && width_of(cp) == 0; }

int utf8_char_len(const char* text, int length, int i) {
    int n = seq_len(text, length, i);
    if (n == 0) return 1;
    if (!printable(decode(text, i, n))) return n;
    int j = i + n;
    for (int marks = 0; marks < MAX_MARKS && j < length; ++marks) {
        if (byte_at(text, j) < 0xCC) break;  // every mark from U+0300 on begins so
        int m = seq_len(text, length, j);
        if (m == 0 || !is_mark(decode(text, j, m))) break;
        j += m;
    }
    return j - i;
}

// ---- Display ----

// Where rendered bytes go: to the terminal, into a string, or nowhere when only the width
// is asked for.
struct Sink {
    bool         send;
    std::string* into = nullptr;

    // A byte as the terminal output has always sent it (the console maps what it cannot show).
    void raw(Byte b) const {
        if (into) *into += static_cast<char>(b);
        if (!send) return;
        const char one[2] = {static_cast<char>(b), 0};
        out_text(one);
    }
    void cell(const char* bytes, int n, int width) const {
        if (into) into->append(bytes, static_cast<std::size_t>(n));
        if (send) out_cell(bytes, n, width);
    }
    int replacement() const {
        if (terminal_utf8) cell(REPLACEMENT, 3, 1);
        else raw('?');
        return 1;
    }
    int octal(Byte b) const {
        char form[8];
        std::snprintf(form, sizeof form, "\\%03o", b);
        for (int k = 0; form[k]; ++k) raw(static_cast<Byte>(form[k]));
        return 4;
    }
    int control(Byte b) const {
        raw('^');
        raw(b ^ 0x40);
        return 2;
    }
};

int tab_columns(int column) {
    int tabstop = opt_tabstop.value ? opt_tabstop.value : 8;
    return tabstop - column % tabstop;
}

// One pair of CP949 bytes as UTF-8, remembered: converting is far slower than drawing.
struct Glyph {
    std::uint16_t key;       // first byte << 8 | second byte; 0 for an empty entry
    signed char   width;     // 1 or 2; -1 when the pair does not convert
    unsigned char length;    // bytes of its UTF-8 form
    char          bytes[4];  // the UTF-8 form
};

const Glyph& cp949_glyph(Byte first, Byte second) {
    static Glyph cache[4096];
    std::uint16_t key = static_cast<std::uint16_t>(first << 8 | second);
    Glyph& g = cache[(first & 0x0F) << 8 | second];
    if (g.key == key) return g;
    g.key = key;
    g.width = -1;
    const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
    char out[8];
    int k = convert_charset(CONVERT_CP949_TO_UTF8, pair, 2, out, sizeof out);
    if (k >= 2 && k <= 4 && seq_len(out, k, 0) == k) {
        int w = width_of(decode(out, 0, k));
        if (w == 1 || w == 2) {
            g.width = static_cast<signed char>(w);
            g.length = static_cast<unsigned char>(k);
            std::memcpy(g.bytes, out, static_cast<std::size_t>(k));
        }
    }
    return g;
}

// A byte below 0x80 shown by itself: a control as "^X" (or as it is, for messages), a TAB as
// spaces to the next stop, anything else as itself.
int render_ascii(Byte c, int column, int how, const Sink& sink) {
    if (c >= 0x20 && c != 0x7F) {
        sink.raw(c);
        return 1;
    }
    if (how & SHOW_RAW_CONTROLS) {
        sink.raw(c);
        return 1;
    }
    if (c == '\t' && !(how & SHOW_TAB_AS_CONTROL)) {
        int w = tab_columns(column);
        for (int k = 0; k < w; ++k) sink.raw(' ');
        return w;
    }
    return sink.control(c);
}

// A two-byte character on a UTF-8 terminal is its converted glyph, in two columns; one that
// does not convert is U+FFFD and its second byte when that is printable ASCII, else two
// U+FFFD. Otherwise it is shown byte by byte: a high byte as itself ("\ooo" for the list
// command), a second byte below 0x80 by the rule of its own value.
int render_two_byte(const char* text, int i, int n, int column, int how, const Sink& sink) {
    if (n == 2 && terminal_utf8 && !(how & SHOW_OCTAL)) {
        const Glyph& g = cp949_glyph(byte_at(text, i), byte_at(text, i + 1));
        if (g.width > 0) {
            sink.cell(g.bytes, g.length, g.width);
            if (g.width == 1) sink.raw(' ');  // a two-byte character keeps its two columns
            return 2;
        }
        Byte second = byte_at(text, i + 1);
        sink.replacement();
        if (second >= 0x20 && second < 0x7F) sink.raw(second);
        else sink.replacement();
        return 2;
    }
    int w = 0;
    for (int k = 0; k < n; ++k) {
        Byte b = byte_at(text, i + k);
        if (b < 0x80) w += render_ascii(b, column + w, how, sink);
        else if (how & SHOW_OCTAL) w += sink.octal(b);
        else if (terminal_utf8) w += sink.replacement();
        else {
            sink.raw(b);
            ++w;
        }
    }
    return w;
}

int render_utf8(const char* text, int length, int i, int n, int how, const Sink& sink) {
    int s = seq_len(text, length, i);
    if (s == 0) return (how & SHOW_OCTAL) ? sink.octal(byte_at(text, i)) : sink.replacement();
    std::uint32_t cp = decode(text, i, s);
    if (!printable(cp)) {
        if (!(how & SHOW_OCTAL)) return sink.replacement();
        int w = 0;
        for (int k = 0; k < s; ++k) w += sink.octal(byte_at(text, i + k));
        return w;
    }
    int w = width_of(cp);
    if (w == 0) {
        // A mark with nothing to stand on is shown on a space.
        char spaced[CHAR_MAX_BYTES + 1];
        spaced[0] = ' ';
        std::memcpy(spaced + 1, text + i, static_cast<std::size_t>(n));
        sink.cell(spaced, n + 1, 1);
        return 1;
    }
    sink.cell(text + i, n, w);
    return w;
}

int render(const char* text, int length, int i, int column, int how, const Sink& sink) {
    int n = char_len_at(text, length, i);
    if (n == 0) return 0;
    Byte c = byte_at(text, i);
    if (c < 0x80) {
        if (n == 1) return render_ascii(c, column, how, sink);
        sink.cell(text + i, n, 1);  // a letter with combining marks
        return 1;
    }
    return opt_utf8 ? render_utf8(text, length, i, n, how, sink)
                    : render_two_byte(text, i, n, column, how, sink);
}

}  // namespace

// ---- Boundaries ----

int char_len_at(const char* text, int length, int i) {
    if (i < 0 || i >= length) return 0;
    if (opt_utf8) {
        if (byte_at(text, i) < 0x80 && (i + 1 >= length || byte_at(text, i + 1) < 0xCC)) return 1;
        return utf8_char_len(text, length, i);
    }
    return (byte_at(text, i) & 0x80) && i + 1 < length && text[i + 1] ? 2 : 1;
}

int char_start(const char* text, int length, int i) {
    if (i >= length) return length;
    if (i <= 0) return 0;
    int pos = 0;
    // An ASCII byte always begins a character in UTF-8: scan from the last one.
    if (opt_utf8)
        for (pos = i; pos > 0 && (byte_at(text, pos) & 0x80); --pos) {}
    for (;;) {
        int n = char_len_at(text, length, pos);
        if (pos + n > i) return pos;
        pos += n;
    }
}

int next_char(const char* text, int length, int i) {
    int s = char_start(text, length, i < 0 ? 0 : i);
    return s >= length ? length : s + char_len_at(text, length, s);
}

int prev_char(const char* text, int length, int i) {
    int s = char_start(text, length, i > length ? length : i);
    return s <= 0 ? 0 : char_start(text, length, s - 1);
}

int char_count(const char* text, int length) {
    int count = 0;
    for (int i = 0; i < length; i += char_len_at(text, length, i)) ++count;
    return count;
}

int lead_length(int byte) {
    Byte c = static_cast<Byte>(byte);
    if (opt_utf8) return utf8_lead_length(c);
    return (c & 0x80) ? 2 : 1;
}

bool is_lead_byte(int byte) { return lead_length(byte) > 1; }

bool text_is_utf8(const char* text, int length) {
    for (int i = 0; i < length;) {
        int n = seq_len(text, length, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

bool CharSplitter::starts(int byte) {
    Byte c = static_cast<Byte>(byte);
    if (left > 0 && (!opt_utf8 || (c & 0xC0) == 0x80)) {
        --left;
        return false;
    }
    left = lead_length(c) - 1;
    return true;
}

// ---- Classes and case ----

bool word_char_at(const char* text, int length, int i) {
    if (i < 0 || i >= length) return false;
    Byte c = byte_at(text, i);
    if (!opt_utf8 || c < 0x80) return is_word(c);
    int n = seq_len(text, length, i);
    if (n == 0) return false;
    std::uint32_t cp = decode(text, i, n);
    return unicode_is_alnum(cp) || is_mark(cp);
}

bool word_char_before(const char* text, int i) {
    if (i <= 0) return false;
    Byte c = byte_at(text, i - 1);
    if (!opt_utf8 || c < 0x80) return is_word(c);
    int j = i - 1;
    while (j > 0 && i - j < 4 && (byte_at(text, j) & 0xC0) == 0x80) --j;
    if (seq_len(text, i, j) != i - j) return false;
    std::uint32_t cp = decode(text, j, i - j);
    return unicode_is_alnum(cp) || is_mark(cp);
}

int change_case_at(const char* text, int length, int i, CaseChange how, char* out) {
    int n = char_len_at(text, length, i);
    if (n == 0) return 0;
    Byte c = byte_at(text, i);
    auto table_case = [how](Byte b) {
        if (how == CASE_UPPER) return to_upper[b];
        if (how == CASE_LOWER) return to_lower[b];
        return is_upper(b) ? to_lower[b] : to_upper[b];
    };
    int s = opt_utf8 ? seq_len(text, length, i) : n;
    if (s == 1) {
        out[0] = static_cast<char>(table_case(c));
    } else if (!opt_utf8 || s == 0) {
        std::memcpy(out, text + i, static_cast<std::size_t>(n));
        return n;
    }
    int k = 1;
    if (s > 1) {
        std::uint32_t cp = decode(text, i, s);
        std::uint32_t lower = unicode_lower(cp);
        std::uint32_t changed = how == CASE_UPPER ? unicode_upper(cp)
                              : how == CASE_LOWER ? lower
                              : lower != cp ? lower : unicode_upper(cp);
        k = utf8_encode(changed, out);
    }
    std::memcpy(out + k, text + i + s, static_cast<std::size_t>(n - s));
    return k + n - s;
}

long code_point_at(const char* text, int length, int i, int* bytes) {
    int n = i >= 0 && i < length ? seq_len(text, length, i) : 0;
    *bytes = n ? n : 1;
    return n ? static_cast<long>(decode(text, i, n)) : -1;
}

// ---- Display ----

int char_width_at(const char* text, int length, int i, int column, int how) {
    return render(text, length, i, column, how, Sink{false});
}

int put_char_at(const char* text, int length, int i, int column, int how) {
    return render(text, length, i, column, how, Sink{true});
}

bool wide_glyph_at(const char* text, int length, int i) {
    int n = char_len_at(text, length, i);
    if (n == 0) return false;
    if (!opt_utf8) return n == 2 && char_width_at(text, length, i) == 2;
    int s = seq_len(text, length, i);
    return s > 1 && width_of(decode(text, i, s)) == 2;
}

namespace {

int text_columns(const char* text, const Sink& sink) {
    int length = static_cast<int>(std::strlen(text));
    int column = 0;
    for (int i = 0; i < length; i += char_len_at(text, length, i))
        column += render(text, length, i, column, SHOW_RAW_CONTROLS, sink);
    return column;
}

}  // namespace

int put_text(const char* text) { return text_columns(text, Sink{true}); }

int text_width(const char* text) { return text_columns(text, Sink{false}); }

std::string shown_text(const char* text) {
    std::string shown;
    text_columns(text, Sink{false, &shown});
    return shown;
}

// ---- Input ----

int typed_char_length(int byte) {
    return terminal_utf8 && !opt_utf8 ? utf8_lead_length(static_cast<Byte>(byte)) : 1;
}

int typed_to_text(char* keys, int count) {
    if (opt_utf8 || !terminal_utf8 || count < 2 || seq_len(keys, count, 0) != count) return count;
    char out[8];
    int k = convert_charset(CONVERT_UTF8_TO_CP949, keys, count, out, sizeof out);
    if (k != 2) return -1;
    std::memcpy(keys, out, 2);
    return 2;
}

}  // namespace morak
