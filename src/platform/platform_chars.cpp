// The C library's character services: the locale's character set, the width and case of a
// Unicode character, and conversions between UTF-8 and the code pages the editor knows.
#include "platform/platform.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <iconv.h>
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

// One converter per direction, opened on first use; null when the C library lacks it.
iconv_t converter(CharsetConversion which) {
    static iconv_t open[CONVERT_COUNT];
    static bool tried[CONVERT_COUNT];
    static const char* const names[CONVERT_COUNT][2] = {
        //  to        from
        {"UTF-8", "CP949"},   // CONVERT_CP949_TO_UTF8
        {"CP949", "UTF-8"},   // CONVERT_UTF8_TO_CP949
        {"UTF-8", "CP437"},   // CONVERT_CP437_TO_UTF8
        {"CP437", "UTF-8"},   // CONVERT_UTF8_TO_CP437
    };
    if (!tried[which]) {
        tried[which] = true;
        open[which] = iconv_open(names[which][0], names[which][1]);
    }
    return open[which];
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
    iconv_t cd = converter(which);
    if (cd == reinterpret_cast<iconv_t>(-1) || count <= 0 || room <= 0) return -1;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* from = const_cast<char*>(in);
    std::size_t from_left = static_cast<std::size_t>(count);
    char* to = out;
    std::size_t to_left = static_cast<std::size_t>(room);
    if (iconv(cd, &from, &from_left, &to, &to_left) == static_cast<std::size_t>(-1)) return -1;
    // A sequence cut short at the end is held back by iconv, not converted.
    if (from_left != 0) return -1;
    return static_cast<int>(to - out);
}

}  // namespace morak
