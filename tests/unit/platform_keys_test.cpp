// The PC-keyboard decoding of terminal key sequences.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace morak {
namespace {

// Decodes a whole input as the key reader does when every byte has arrived at once and
// nothing follows.
std::string decode_all(const std::string& input) {
    std::string out;
    std::size_t at = 0;
    while (at < input.size()) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(input.data() + at);
        int count = static_cast<int>(input.size() - at);
        char key[2];
        int produced = 0;
        int used = decode_key(bytes, count, false, key, &produced);
        if (used == 0) used = decode_key(bytes, count, true, key, &produced);
        EXPECT_GT(used, 0) << "stuck at offset " << at;
        if (used <= 0) break;
        out.append(key, static_cast<std::size_t>(produced));
        at += static_cast<std::size_t>(used);
    }
    return out;
}

std::string scan(int code) { return std::string("#") + static_cast<char>(code); }

TEST(DecodeKey, SequencesBecomeScanCodes) {
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"plain bytes",           "ab\r",           "ab\r"},
        {"lone ESC",              "\x1b",           "\x1b"},
        {"ESC then a letter",     "\x1bx",          "\x1bx"},
        {"xterm up",              "\x1b[A",         "#H"},
        {"xterm down",            "\x1b[B",         "#P"},
        {"xterm right",           "\x1b[C",         "#M"},
        {"xterm left",            "\x1b[D",         "#K"},
        {"application up",        "\x1bOA",         "#H"},
        {"application left",      "\x1bOD",         "#K"},
        {"xterm home",            "\x1b[H",         "#G"},
        {"xterm end",             "\x1b[F",         "#O"},
        {"application home",      "\x1bOH",         "#G"},
        {"application end",       "\x1bOF",         "#O"},
        {"vt220 home",            "\x1b[1~",        "#G"},
        {"vt220 insert",          "\x1b[2~",        "#R"},
        {"vt220 delete",          "\x1b[3~",        "#S"},
        {"vt220 end",             "\x1b[4~",        "#O"},
        {"page up",               "\x1b[5~",        "#I"},
        {"page down",             "\x1b[6~",        "#Q"},
        {"rxvt home",             "\x1b[7~",        "#G"},
        {"rxvt end",              "\x1b[8~",        "#O"},
        {"vt100 F1",              "\x1bOP",         "#;"},
        {"vt100 F4",              "\x1bOS",         "#>"},
        {"vt220 F1",              "\x1b[11~",       "#;"},
        {"vt220 F5",              "\x1b[15~",       "#?"},
        {"F6",                    "\x1b[17~",       "#@"},
        {"F10",                   "\x1b[21~",       "#D"},
        {"linux console F1",      "\x1b[[A",        "#;"},
        {"linux console F5",      "\x1b[[E",        "#?"},
        {"linux console S-F1",    "\x1b[25~",       scan(0x54)},
        {"linux console S-F8",    "\x1b[34~",       scan(0x5B)},
        {"xterm shift F1",        "\x1b[1;2P",      scan(0x54)},
        {"xterm ctrl F1",         "\x1b[1;5P",      scan(0x5E)},
        {"xterm alt F1",          "\x1b[1;3P",      scan(0x68)},
        {"xterm shift F10",       "\x1b[21;2~",     scan(0x5D)},
        {"xterm ctrl F10",        "\x1b[21;5~",     scan(0x67)},
        {"xterm alt F10",         "\x1b[21;3~",     scan(0x71)},
        {"xterm ctrl+shift F5",   "\x1b[15;6~",     scan(0x62)},
        {"old xterm shift F1",    "\x1bO2P",        scan(0x54)},
        {"xterm ctrl left",       "\x1b[1;5D",      scan(0x73)},
        {"xterm ctrl right",      "\x1b[1;5C",      scan(0x74)},
        {"xterm ctrl home",       "\x1b[1;5H",      scan(0x77)},
        {"xterm ctrl end",        "\x1b[1;5F",      scan(0x75)},
        {"xterm ctrl page down",  "\x1b[6;5~",      scan(0x76)},
        {"ctrl up has no code",   "\x1b[1;5A",      "#H"},
        {"shift left is left",    "\x1b[1;2D",      "#K"},
        {"rxvt ctrl left",        "\x1bOd",         scan(0x73)},
        {"rxvt ctrl right",       "\x1bOc",         scan(0x74)},
        {"rxvt ctrl F1",          "\x1b[11^",       scan(0x5E)},
        {"keys in a row",         "\x1b[A\x1b[Bx",  "#H#Px"},
        {"unknown final",         "\x1b[Z",         "\x1b[Z"},
        {"unknown number",        "\x1b[99~",       "\x1b[99~"},
        {"private parameter",     "\x1b[?1~",       "\x1b[?1~"},
        {"too long",              "\x1b[1111111111111111~", "\x1b[1111111111111111~"},
        {"cut short",             "\x1b[1;",        "\x1b[1;"},
        {"cut short linux",       "\x1b[[",         "\x1b[["},
        {"linux console unknown", "\x1b[[Z",        "\x1b[[Z"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode_all(c.input), c.expected) << c.what;
}

TEST(DecodeKey, PrefixWaitsForMoreUnlessFinal) {
    for (std::string prefix : {"\x1b", "\x1b[", "\x1bO", "\x1b[1", "\x1b[1;5", "\x1b[["}) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(prefix.data());
        char key[2];
        int produced = -1;
        EXPECT_EQ(decode_key(bytes, static_cast<int>(prefix.size()), false, key, &produced), 0) << prefix.substr(1);
        EXPECT_EQ(decode_key(bytes, static_cast<int>(prefix.size()), true, key, &produced), 1) << prefix.substr(1);
        EXPECT_EQ(produced, 1);
        EXPECT_EQ(key[0], '\x1b');
    }
}

}  // namespace
}  // namespace morak
