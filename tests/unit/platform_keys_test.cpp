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
        // Two bytes hold the longest result, '#' and a scan code.
        char key[2];
        int produced = 0;
        // A result of 0 means the bytes could still be the start of a longer sequence. As nothing
        // more will come, the second call says so and must settle the matter. For "\x1b[1;" it
        // yields just the ESC, and the next rounds pass "[1;" through as plain bytes.
        int used = decode_key(bytes, count, false, key, &produced);
        if (used == 0) used = decode_key(bytes, count, true, key, &produced);
        EXPECT_GT(used, 0) << "stuck at offset " << at;
        // Without this a decoder that consumed nothing would loop here forever.
        if (used <= 0) break;
        out.append(key, static_cast<std::size_t>(produced));
        at += static_cast<std::size_t>(used);
    }
    return out;
}

// Spells a key whose code is clearer as a number: "#H" and scan(0x48) are the same two bytes.
std::string scan(int code) { return std::string("#") + static_cast<char>(code); }

// Different terminals send different sequences for one key, and all of them must end in the same
// '#' pair. A sequence that is not recognised comes out byte for byte, so no input is lost.
TEST(DecodeKey, SequencesBecomeScanCodes) {
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    };
    // Function keys count up from a base for each modifier: ';' (0x3B) plain, 0x54 shift, 0x5E
    // ctrl, 0x68 alt, so ctrl F10 is 0x5E + 9 = 0x67. In the xterm forms the number after ";" is
    // one more than the sum of shift 1, alt 2 and ctrl 4: "15;6" is F5 with 5, shift and ctrl, and
    // ctrl wins with 0x5E + 4 = 0x62. A modified arrow without a code of its own falls back to the
    // plain key. A new row with a hex digit right after "\x1b" must split the literal, or the
    // escape takes the digit in.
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

// Mouse reports become one key, '#' and MOUSE_SCAN, with what they say kept beside it;
// anything that is not a whole report is passed on byte by byte.
TEST(DecodeKey, MouseReports) {
    struct Case {
        const char* what;
        std::string input;
        MouseAction action;
        int button, column, row;
    };
    // Reports count columns and rows from 1, the decoded ones from 0. In the first number the low
    // two bits are the button, 16 is ctrl, 32 motion and 64 the wheel: "32;11;4" is a drag with
    // button 0 at column 10, row 3, and 65 is 64 + 1, wheel down. The old form sends each value as
    // a byte 32 higher: "*" is 42, so 10 and column 9. Its release is the value 3, which names no
    // button, hence -1.
    const Case reports[] = {
        {"left press",           "\x1b[<0;10;3M",        MOUSE_PRESS,      0,  9,  2},
        {"right press",          "\x1b[<2;1;1M",         MOUSE_PRESS,      2,  0,  0},
        {"left release",         "\x1b[<0;12;3m",        MOUSE_RELEASE,    0, 11,  2},
        {"drag with left",       "\x1b[<32;11;4M",       MOUSE_DRAG,       0, 10,  3},
        {"ctrl press",           "\x1b[<16;5;6M",        MOUSE_PRESS,      0,  4,  5},
        {"wheel up",             "\x1b[<64;10;5M",       MOUSE_WHEEL_UP,   0,  9,  4},
        {"wheel down",           "\x1b[<65;10;5M",       MOUSE_WHEEL_DOWN, 1,  9,  4},
        {"wheel sideways",       "\x1b[<66;10;5M",       MOUSE_NONE,       2,  9,  4},
        {"motion, no button",    "\x1b[<35;10;5M",       MOUSE_NONE,       3,  9,  4},
        {"extra button",         "\x1b[<128;10;5M",      MOUSE_NONE,       0,  9,  4},
        {"wide screen",          "\x1b[<0;1000;200M",    MOUSE_PRESS,      0, 999, 199},
        {"old form press",       "\x1b[M *#",            MOUSE_PRESS,      0,  9,  2},
        {"old form release",     "\x1b[M#*#",            MOUSE_RELEASE,   -1,  9,  2},
        {"old form wheel down",  "\x1b[Ma*#",            MOUSE_WHEEL_DOWN, 1,  9,  2},
    };
    for (const Case& c : reports) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.input.data());
        char key[2];
        int produced = 0;
        MouseReport m;
        // A whole report is taken in one call without the final flag, since nothing that follows
        // could change it.
        EXPECT_EQ(decode_key(bytes, static_cast<int>(c.input.size()), false, key, &produced, &m),
                  static_cast<int>(c.input.size())) << c.what;
        // Reports with no action of their own, such as sideways wheel turns, still produce the
        // key, so their bytes never show up as typed text.
        EXPECT_EQ(std::string(key, static_cast<std::size_t>(produced)), scan(MOUSE_SCAN)) << c.what;
        EXPECT_EQ(m.action, c.action) << c.what;
        EXPECT_EQ(m.button, c.button) << c.what;
        EXPECT_EQ(m.column, c.column) << c.what;
        EXPECT_EQ(m.row, c.row) << c.what;
    }
    // decode_all passes no MouseReport, so this also covers decoding without one. Neighbouring
    // reports and letters must not run into each other.
    EXPECT_EQ(decode_all("a\x1b[<0;1;1M\x1b[<0;1;1mb"), "a" + scan(MOUSE_SCAN) + scan(MOUSE_SCAN) + "b");

    // The failure message leaves out the ESC, so that printing it does not send a control sequence
    // to the terminal.
    for (std::string malformed : {
             "\x1b[<0;10M",             // two numbers
             "\x1b[<0;10;3;4M",         // four
             "\x1b[<;10;3M",            // an empty one
             "\x1b[<0;10;3X",           // another final byte
             "\x1b[<0;1a;3M",           // a letter among the digits
             "\x1b[<0;10;3",            // cut short
             "\x1b[<0;1111111111111111111111111;3M",   // too long
             "\x1b[M\x01!!",            // a control byte in the old form
             "\x1b[M !",                // the old form cut short
         })
        EXPECT_EQ(decode_all(malformed), malformed) << malformed.substr(1);
}

// Waiting is right while more bytes may arrive, but a user pressing Esc sends the same first byte.
// Once the input is final, only the ESC is consumed and the rest is left for the next calls.
TEST(DecodeKey, PrefixWaitsForMoreUnlessFinal) {
    for (std::string prefix : {"\x1b", "\x1b[", "\x1bO", "\x1b[1", "\x1b[1;5", "\x1b[[", "\x1b[<",
                               "\x1b[<0;10;3", "\x1b[M", "\x1b[M !"}) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(prefix.data());
        char key[2];
        // No valid count is -1, so the 1 expected below must have been stored by the decoder.
        int produced = -1;
        EXPECT_EQ(decode_key(bytes, static_cast<int>(prefix.size()), false, key, &produced), 0) << prefix.substr(1);
        EXPECT_EQ(decode_key(bytes, static_cast<int>(prefix.size()), true, key, &produced), 1) << prefix.substr(1);
        EXPECT_EQ(produced, 1);
        EXPECT_EQ(key[0], '\x1b');
    }
}

}  // namespace
}  // namespace morak
