// The C library's character services (the locale's character set, the width and case of a
// Unicode character) and conversions between UTF-8 and the code pages the editor knows.
#include "platform/platform.h"
#include "platform/utf8.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <langinfo.h>
#include <locale.h>
#include <wchar.h>

namespace morak {

namespace {

// True when the locale's character set is UTF-8. The set is asked for with the locale
// in use on this thread: a statically linked C library names the C set for a locale
// object's own query.
bool is_utf8_locale(locale_t loc) {
    locale_t before = uselocale(loc);
    const char* set = nl_langinfo(CODESET);
    bool utf8 = set && std::strcmp(set, "UTF-8") == 0;
    uselocale(before);
    return utf8;
}

// A locale whose character classes are Unicode's, so that widths and cases are known
// whatever the user's locale is: the user's own when it is UTF-8, else C.UTF-8.
locale_t unicode_locale() {
    static locale_t loc = [] {
        locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        if (user) {
            if (is_utf8_locale(user)) return user;
            freelocale(user);
        }
        locale_t c = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return c;
    }();
    return loc;
}

// Widths of the common wide and zero-width ranges, for a machine without a UTF-8 locale.
int fallback_width(std::uint32_t cp) {
    struct Range { std::uint32_t low, high; };
    static const Range zero[] = {
        {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
        {0x1160, 0x11FF}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x20D0, 0x20FF},
        {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    };
    static const Range wide[] = {
        {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
        {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
    };
    for (const Range& r : zero)
        if (cp >= r.low && cp <= r.high) return 0;
    for (const Range& r : wide)
        if (cp >= r.low && cp <= r.high) return 2;
    return cp >= 0x80 && cp < 0xA0 ? -1 : 1;
}

// The code pages' tables, made at build time from the build machine's iconv: for each page,
// whether it was known, its characters above 0x7F in Unicode (0: none), Unicode back to its
// bytes sorted by code point, and the code points it converts to no bytes at all.
struct CodeForm {
    std::uint16_t code;
    std::uint16_t form;  // one byte below 0x100, else two
};
struct CodeRange {
    std::uint32_t first, last;
};
#include "charset_tables.inc"

struct CodePage {
    bool                 known;
    bool                 two_byte;    // above 0x7F a lead 0x81-0xFE and a trail 0x41-0xFE
    const std::uint16_t* to_unicode;  // by pair, (lead - 0x81) * 190 + trail - 0x41, or by byte - 0x80
    const CodeForm*      forms;
    std::size_t          form_count;
    const CodeRange*     dropped;
    std::size_t          dropped_count;
};
constexpr CodePage cp949 = {cp949_known, true, cp949_to_unicode, unicode_to_cp949.data(),
                            unicode_to_cp949.size(), cp949_dropped.data(), cp949_dropped.size()};
constexpr CodePage cp437 = {cp437_known, false, cp437_to_unicode, unicode_to_cp437.data(),
                            unicode_to_cp437.size(), cp437_dropped.data(), cp437_dropped.size()};

// The code point of the page's character at in[i], moving i past it; -1 when it has none or
// is cut short.
std::int32_t page_char(const CodePage& page, const unsigned char* in, int count, int& i) {
    unsigned b = in[i++];
    if (b < 0x80) return static_cast<std::int32_t>(b);
    std::uint16_t cp = 0;
    if (!page.two_byte) cp = page.to_unicode[b - 0x80];
    else if (b >= 0x81 && b <= 0xFE && i < count && in[i] >= 0x41 && in[i] <= 0xFE)
        cp = page.to_unicode[(b - 0x81) * 190 + (in[i++] - 0x41)];
    return cp ? cp : -1;
}

// The code point of the UTF-8 character at in[i], moving i past it; -1 when it is malformed
// (overlong, a surrogate, above U+10FFFF) or cut short.
std::int32_t utf8_char(const unsigned char* in, int count, int& i) {
    int n = utf8_sequence_length(in + i, count - i);
    if (n == 0) return -1;
    std::int32_t cp = static_cast<std::int32_t>(utf8_code_point(in + i, n));
    i += n;
    return cp;
}

// Code point cp in the page: the count of its bytes (0 for one the page drops), or -1 when
// the page has no form for it.
int page_form(const CodePage& page, std::int32_t cp, char* bytes) {
    if (cp < 0x80) return bytes[0] = static_cast<char>(cp), 1;
    const CodeForm* end = page.forms + page.form_count;
    const CodeForm* f = std::lower_bound(page.forms, end, cp,
                                         [](const CodeForm& e, std::int32_t c) { return e.code < c; });
    if (f != end && f->code == cp) {
        if (f->form < 0x100) return bytes[0] = static_cast<char>(f->form), 1;
        bytes[0] = static_cast<char>(f->form >> 8);
        bytes[1] = static_cast<char>(f->form & 0xFF);
        return 2;
    }
    for (std::size_t r = 0; r < page.dropped_count; ++r)
        if (static_cast<std::uint32_t>(cp) >= page.dropped[r].first && static_cast<std::uint32_t>(cp) <= page.dropped[r].last)
            return 0;
    return -1;
}

}  // namespace

bool locale_is_utf8() {
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (!user) return false;
    bool utf8 = is_utf8_locale(user);
    freelocale(user);
    return utf8;
}

int unicode_width(std::uint32_t cp) {
    locale_t loc = unicode_locale();
    if (!loc) return fallback_width(cp);
    locale_t before = uselocale(loc);
    int w = wcwidth(static_cast<wchar_t>(cp));
    uselocale(before);
    return w;
}

std::uint32_t unicode_upper(std::uint32_t cp) {
    locale_t loc = unicode_locale();
    if (!loc) return cp < 0x80 && cp >= 'a' && cp <= 'z' ? cp - 32 : cp;
    return static_cast<std::uint32_t>(towupper_l(static_cast<wint_t>(cp), loc));
}

std::uint32_t unicode_lower(std::uint32_t cp) {
    locale_t loc = unicode_locale();
    if (!loc) return cp < 0x80 && cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
    return static_cast<std::uint32_t>(towlower_l(static_cast<wint_t>(cp), loc));
}

bool unicode_is_alnum(std::uint32_t cp) {
    locale_t loc = unicode_locale();
    if (!loc) return cp >= 0x80;
    return iswalnum_l(static_cast<wint_t>(cp), loc) != 0;
}

int convert_charset(CharsetConversion which, const char* in, int count, char* out, int room) {
    static const struct { const CodePage* page; bool to_utf8; } conversions[CONVERT_COUNT] = {
        {&cp949, true},   // CONVERT_CP949_TO_UTF8
        {&cp949, false},  // CONVERT_UTF8_TO_CP949
        {&cp437, true},   // CONVERT_CP437_TO_UTF8
        {&cp437, false},  // CONVERT_UTF8_TO_CP437
    };
    const CodePage& page = *conversions[which].page;
    if (!page.known || count <= 0 || room <= 0) return -1;
    const unsigned char* from = reinterpret_cast<const unsigned char*>(in);
    int written = 0;
    for (int i = 0; i < count;) {
        // Every character needs room for a byte, even one that converts to none.
        if (written == room) return -1;
        char bytes[UTF8_MAX_BYTES];
        int n;
        if (conversions[which].to_utf8) {
            std::int32_t cp = page_char(page, from, count, i);
            n = cp < 0 ? -1 : utf8_encode(static_cast<std::uint32_t>(cp), bytes);
        } else {
            std::int32_t cp = utf8_char(from, count, i);
            n = cp < 0 ? -1 : page_form(page, cp, bytes);
        }
        if (n < 0 || n > room - written) return -1;
        std::memcpy(out + written, bytes, static_cast<std::size_t>(n));
        written += n;
    }
    return written;
}

}  // namespace morak
