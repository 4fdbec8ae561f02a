// UTF-8 forms of code points: one encoder and one decoder for the editor, its tests and the
// build-time table generator (which includes this header alone, so it holds no platform call).
#pragma once

#include <cstdint>
#include <string>

namespace morak {

constexpr int UTF8_MAX_BYTES = 4;   // the longest form

// Writes code point cp (below U+110000) at out and returns the count of its bytes. A
// surrogate gets its three-byte form too: tests use it as input that must be refused.
inline int utf8_encode(std::uint32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    int more = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
    static constexpr unsigned char lead[] = {0, 0xC0, 0xE0, 0xF0};
    out[0] = static_cast<char>(lead[more] | cp >> (6 * more));
    for (int k = 1; k <= more; ++k) out[k] = static_cast<char>(0x80 | (cp >> (6 * (more - k)) & 0x3F));
    return more + 1;
}

// The same form as a string, for the table generator and the tests.
inline std::string utf8_string(std::uint32_t cp) {
    char bytes[UTF8_MAX_BYTES];
    return std::string(bytes, static_cast<std::size_t>(utf8_encode(cp, bytes)));
}

// Bytes of a UTF-8 character that begins with byte c, by the byte alone; 1 for a byte that
// begins none.
inline int utf8_lead_length(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 1;
}

// Length of the well-formed UTF-8 sequence at p (available > 0 bytes there), 0 when p begins
// none: no overlong forms, no surrogates, nothing above U+10FFFF.
inline int utf8_sequence_length(const unsigned char* p, int available) {
    unsigned char c = p[0];
    if (c < 0x80) return 1;
    int n = utf8_lead_length(c);
    if (n == 1 || n > available) return 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c == 0xE0) low = 0xA0;
    else if (c == 0xED) high = 0x9F;
    else if (c == 0xF0) low = 0x90;
    else if (c == 0xF4) high = 0x8F;
    if (p[1] < low || p[1] > high) return 0;
    for (int k = 2; k < n; ++k)
        if ((p[k] & 0xC0) != 0x80) return 0;
    return n;
}

// The code point of the well-formed n-byte sequence at p.
inline std::uint32_t utf8_code_point(const unsigned char* p, int n) {
    static constexpr unsigned char lead_mask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    std::uint32_t cp = p[0] & lead_mask[n];
    for (int k = 1; k < n; ++k) cp = cp << 6 | (p[k] & 0x3F);
    return cp;
}

}  // namespace morak
