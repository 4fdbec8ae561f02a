// The UTF-8 form of a code point: one encoder for the editor, its tests and the build-time
// table generator (which includes this header alone, so it holds no platform call).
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

}  // namespace morak
