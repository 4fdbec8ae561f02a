// Writes the code-page tables that the editor converts with, taken from this machine's iconv:
//     charset_tables OUTPUT
// A code page that iconv lacks gets empty tables, and the editor then converts nothing with it.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/utf8.h"

namespace {

// Runs each page's bytes or byte pairs and then the code points through iconv, and prints the
// answers as constexpr tables. write_page opens one converter for each direction, and checks that
// the table format can hold what comes back. An answer it cannot hold ends the run through fail.
// main renames its side file to the output name last, so such a run leaves an earlier output as it
// was.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "charset_tables: %s\n", what.c_str());
    std::exit(1);
}

// One page: its iconv name, the names it has in the tables, and whether its characters above
// 0x7F are pairs (lead 0x81-0xFE, trail 0x41-0xFE) or single bytes.
struct Page {
    const char* iconv_name;
    const char* name;
    bool        two_byte;
};

// iconv's conversion of the whole input: the bytes written, or -1 (no form, or cut short).
int convert(iconv_t cd, const std::string& in, char* out, std::size_t room) {
    // The call with null buffers puts the descriptor back in its initial state, so that a failed
    // input does not affect the next conversion that shares it.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* from = const_cast<char*>(in.data());
    std::size_t from_left = in.size();
    char* to = out;
    if (iconv(cd, &from, &from_left, &to, &room) == static_cast<std::size_t>(-1) || from_left)
        return -1;
    return static_cast<int>(to - out);
}

// The code point of iconv's UTF-8 output when it is exactly one character of the first
// plane, else 0.
std::uint32_t one_code_point(const char* out, int k) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(out);
    // UTF-8 takes two or three bytes for U+0080 to U+FFFF, so ASCII, higher planes and a failed k
    // of -1 give 0. Comparing the first sequence's length with k rejects output of several
    // characters.
    if (k < 2 || k > 3 || morak::utf8_sequence_length(bytes, k) != k) return 0;
    return morak::utf8_code_point(bytes, k);
}

void write_page(std::FILE* f, const Page& page) {
    iconv_t to_utf8 = iconv_open("UTF-8", page.iconv_name);
    iconv_t from_utf8 = iconv_open(page.iconv_name, "UTF-8");
    // Both directions must open; otherwise the loops below are skipped, and the to_unicode array
    // is written at full length but all zero.
    bool known = to_utf8 != reinterpret_cast<iconv_t>(-1) && from_utf8 != reinterpret_cast<iconv_t>(-1);
    const int units = page.two_byte ? 126 * 190 : 128;
    std::vector<std::uint16_t> to_unicode(static_cast<std::size_t>(units));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> forms;    // code point, bytes
    std::vector<std::pair<std::uint32_t, std::uint32_t>> dropped;  // code point ranges
    char out[16];
    const std::string name = page.name;
    for (int b = 0; known && b < 0x100; ++b) {
        std::string in(1, static_cast<char>(b));
        int k = convert(to_utf8, in, out, sizeof out);
        if (b < 0x80) {
            if (k != 1 || out[0] != in[0]) fail(name + ": ASCII is not itself");
        } else if (!page.two_byte) {
            // A byte that iconv rejects keeps its zero entry. Since 0 thus means no character, a
            // conversion that yields 0 has to fail.
            if (k >= 0 && !(to_unicode[b - 0x80] = one_code_point(out, k)))
                fail(name + ": a byte that is not one character of the first plane");
        } else {
            if (k >= 0) fail(name + ": a single byte above 0x7F is a character");
            // All 256 second bytes are tried, so that a pair outside the table's range stops the
            // run instead of being left out silently.
            for (int t = 0; t < 0x100; ++t) {
                int k2 = convert(to_utf8, in + static_cast<char>(t), out, sizeof out);
                if (k2 < 0) continue;
                std::uint32_t cp = one_code_point(out, k2);
                if (b < 0x81 || b > 0xFE || t < 0x41 || t > 0xFE || !cp)
                    fail(name + ": a pair the tables cannot hold");
                // Each lead has a row of 190 trails: 0xB0 0xA1 lands at 47 * 190 + 96 = 9026 of
                // 23940 entries.
                to_unicode[static_cast<std::size_t>((b - 0x81) * 190 + (t - 0x41))] = static_cast<std::uint16_t>(cp);
            }
        }
    }
    // Going upwards keeps forms and dropped sorted by code point. The surrogates 0xD800-0xDFFF are
    // stepped over because they are not characters.
    for (std::uint32_t cp = 0; known && cp < 0x110000; ++cp) {
        if (cp == 0xD800) cp = 0xE000;
        int k = convert(from_utf8, morak::utf8_string(cp), out, sizeof out);
        if (cp < 0x80) {
            if (k != 1 || out[0] != static_cast<char>(cp)) fail(name + ": ASCII is not itself");
        } else if (k == 0) {
            // Success with no bytes means that iconv swallows the character. Neighbours join:
            // 0x2001 after {0x2000, 0x2000} would make {0x2000, 0x2001}.
            if (!dropped.empty() && dropped.back().second == cp - 1) dropped.back().second = cp;
            else dropped.emplace_back(cp, cp);
        } else if (k > 0) {
            // A two-byte form starting with 0 would pack to the same number as a single byte, so
            // it is refused.
            if (cp > 0xFFFF || k > (page.two_byte ? 2 : 1) || (k == 2 && out[0] == 0))
                fail(name + ": a code point whose form the tables cannot hold");
            std::uint32_t bytes = static_cast<unsigned char>(out[0]);
            if (k == 2) bytes = bytes << 8 | static_cast<unsigned char>(out[1]);
            forms.emplace_back(cp, bytes);
        }
    }
    if (to_utf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(to_utf8);
    if (from_utf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(from_utf8);

    std::fprintf(f, "\nconstexpr bool %s_known = %s;\n", page.name, known ? "true" : "false");
    std::fprintf(f, "constexpr std::uint16_t %s_to_unicode[%d] = {", page.name, units);
    for (int i = 0; known && i < units; ++i)
        std::fprintf(f, "%s0x%04X,", i % 12 ? " " : "\n    ", to_unicode[static_cast<std::size_t>(i)]);
    std::fprintf(f, "\n};\nconstexpr std::array<CodeForm, %zu> unicode_to_%s = {{", forms.size(), page.name);
    for (std::size_t i = 0; i < forms.size(); ++i)
        std::fprintf(f, "%s{0x%04X, 0x%04X},", i % 6 ? " " : "\n    ", forms[i].first, forms[i].second);
    std::fprintf(f, "\n}};\nconstexpr std::array<CodeRange, %zu> %s_dropped = {{", dropped.size(), page.name);
    for (const auto& r : dropped) std::fprintf(f, "\n    {0x%X, 0x%X},", r.first, r.second);
    std::fprintf(f, "\n}};\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fail("usage: charset_tables OUTPUT");
    std::string part = std::string(argv[1]) + ".part";
    std::FILE* f = std::fopen(part.c_str(), "w");
    if (!f) fail("cannot write " + part);
    std::fprintf(f, "// Made by gen/charset_tables.cpp from the build machine's iconv.\n");
    write_page(f, {"CP949", "cp949", true});
    write_page(f, {"CP437", "cp437", false});
    if (std::fclose(f) != 0 || std::rename(part.c_str(), argv[1]) != 0) fail("cannot write " + std::string(argv[1]));
    return 0;
}
