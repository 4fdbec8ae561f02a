// Terminal description selection, the capability queries and cursor motion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "term/termcap.h"

namespace morak {
namespace {

// Selects the description text itself, as a TERMCAP value naming "t" would.
void use_entry(const char* text) {
    ::setenv("TERMCAP", text, 1);
    ASSERT_EQ(find_term_entry(std::string(text).substr(0, 1).c_str()), 1);
}

std::string string_cap(const char* code) {
    char area[200];
    char* at = area;
    char* s = cap_string(code, &at);
    if (s == nullptr) {
        EXPECT_EQ(at, area) << code;
        return "<absent>";
    }
    EXPECT_EQ(at, area + std::string(s).size() + 1) << code;
    return s;
}

TEST(FindTermEntry, TermcapThenBuiltins) {
    const char* termcap = "xt|xterm:co#132:li#50:up=\\E[A:";
    ::setenv("TERMCAP", termcap, 1);
    ASSERT_EQ(find_term_entry("xterm"), 1);
    EXPECT_EQ(current_term_entry, std::getenv("TERMCAP"));
    EXPECT_EQ(cap_number("co"), 132);
    EXPECT_EQ(cap_number("li"), 50);
    EXPECT_EQ(string_cap("up"), "\x1b[A");

    // Substring of the names field only: "co" appears after the first ':'.
    ASSERT_EQ(find_term_entry("ansi"), 1);
    EXPECT_EQ(cap_number("co"), 80);
    EXPECT_EQ(string_cap("al"), "<absent>");
    EXPECT_EQ(find_term_entry("co#132"), 0);
    EXPECT_EQ(find_term_entry("xt|"), 1);
    ::unsetenv("TERMCAP");

    EXPECT_EQ(find_term_entry("ANSI"), 0);
    EXPECT_EQ(find_term_entry("ans"), 0);
    ASSERT_EQ(find_term_entry("unknown"), 1);
    for (const char* code : {"co", "li", "up", "am", "cm"}) {
        EXPECT_EQ(cap_number(code), -1) << code;
        EXPECT_EQ(cap_flag(code), 0) << code;
        EXPECT_EQ(string_cap(code), "<absent>") << code;
    }
}

TEST(FindTermEntry, AnsiTerminalFamiliesUseTheBuiltinEntries) {
    ::unsetenv("TERMCAP");
    struct { const char* name; int found; const char* al; } cases[] = {
        {"xterm",          1, "\x1b[L"},
        {"xterm-256color", 1, "\x1b[L"},
        {"linux",          1, "\x1b[L"},
        {"screen.xterm",   1, "\x1b[L"},
        {"tmux-256color",  1, "\x1b[L"},
        {"vt100",          1, "<absent>"},
        {"dumb",           0, nullptr},
        {"XTERM",          0, nullptr},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(find_term_entry(c.name), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(string_cap("al"), c.al) << c.name;
            EXPECT_EQ(string_cap("ce"), "\x1b[K") << c.name;
        }
    }
}

TEST(FindTermEntry, TermcapNameIsASubstringOfTheNamesField) {
    ::setenv("TERMCAP", "vt1000|other:co#99:", 1);
    ASSERT_EQ(find_term_entry("vt100"), 1);
    EXPECT_EQ(cap_number("co"), 99);
    ::setenv("TERMCAP", "names only", 1);
    ASSERT_EQ(find_term_entry("only"), 1);   // used even without capabilities
    EXPECT_EQ(cap_number("co"), -1);
}

TEST(BuiltinEntries, ByteForByte) {
    ::unsetenv("TERMCAP");
    const std::string a =
        ":al=\x1b[L:dl=\x1b[M:am:bs:ce=\x1b[K:cl=\x1b[2J::cm=\x1b[%i%d;%dH:co#80:do=\x1b[B::"
        "k1=#;:k2=#<:k3=#=:k4=#>:k5=#?:k6=#@:k7=#A:k8=#B:k9=#C:k0=#D::"
        "s1=#T:s2=#U:s3=#V:s4=#W:s5=#X:s6=#Y:s7=#Z:s8=#[:s9=#\\:s0=#]::"
        "c1=#^:c2=#_:c3=#`:c4=#a:c5=#b:c6=#c:c7=#d:c8=#e:c9=#f:c0=#g::"
        "a1=#h:a2=#i:a3=#j:a4=#k:a5=#l:a6=#m:a7=#n:a8=#o:a9=#p:a0=#q::"
        "kd=#P:kh=#G:kH=#O:kI=#R:kD=#S:kl=#K:kN=#Q:kP=#I:kr=#M:ku=#H::"
        "li#25:md=\x1b[1m:me=\x1b[m:nd=\x1b[C:se=\x1b[m:so=\x1b[7m::ue=\x1b[m:up=\x1b[A:us=\x1b[4m:";
    const std::string b = a.substr(std::string(":al=\x1b[L:dl=\x1b[M").size());
    for (const char* name : {"fansi", "nnansi", "nansi", "pcbios"}) {
        ASSERT_EQ(find_term_entry(name), 1);
        EXPECT_EQ(std::string(current_term_entry), a) << name;
    }
    for (const char* name : {"ansi", "dosansi"}) {
        ASSERT_EQ(find_term_entry(name), 1);
        EXPECT_EQ(std::string(current_term_entry), b) << name;
    }
    ASSERT_EQ(find_term_entry("unknown"), 1);
    EXPECT_EQ(std::string(current_term_entry), ":");

    ASSERT_EQ(find_term_entry("pcbios"), 1);
    EXPECT_EQ(string_cap("k0"), "#D");
    EXPECT_EQ(string_cap("s9"), "#\\");
    EXPECT_EQ(cap_flag("am"), 1);
    EXPECT_EQ(cap_number("li"), 25);
}

TEST(CapabilityQueries, EdgeCases) {
    use_entry("t|test:ku=#H:co!:co#90:nm#:xx#12:am::bad:fl:us=^[[A:e1=\\E\\E:e2=a\\Eb\\n:ku#3:"
              "kh=first:kh=second:last=x:nd=tail");
    EXPECT_EQ(cap_flag("ku"), 0);           // first ku is a string
    EXPECT_EQ(cap_number("ku"), -1);
    EXPECT_EQ(string_cap("ku"), "#H");
    EXPECT_EQ(cap_number("co"), -1);        // first co field has another kind byte
    EXPECT_EQ(cap_number("nm"), 0);         // a number without digits
    EXPECT_EQ(cap_number("xx"), 12);
    EXPECT_EQ(cap_flag("xx"), 0);
    EXPECT_EQ(cap_flag("am"), 1);
    EXPECT_EQ(cap_flag("ba"), 0);           // "bad" is neither a flag nor a value
    EXPECT_EQ(cap_flag("fl"), 1);
    EXPECT_EQ(string_cap("us"), "^[[A");    // caret taken literally
    EXPECT_EQ(string_cap("e1"), "\x1b\x1b");
    EXPECT_EQ(string_cap("e2"), "a\x1b" "b\\n");
    EXPECT_EQ(string_cap("kh"), "first");
    EXPECT_EQ(string_cap("nd"), "tail");    // last field without its ':'
    EXPECT_EQ(string_cap("KH"), "<absent>"); // codes are case-sensitive
    EXPECT_EQ(string_cap("la"), "<absent>");
}

TEST(CapabilityQueries, FlagInLastFieldWithoutColon) {
    use_entry("t:co#5:xn");
    EXPECT_EQ(cap_flag("xn"), 1);
    EXPECT_EQ(cap_number("co"), 5);
}

TEST(CapabilityQueries, StringThatDoesNotFitIsAbsent) {
    use_entry("t:ab=0123456789:");
    char area[8];
    char* at = area;
    EXPECT_EQ(cap_string("ab", &at, area + sizeof area), nullptr);
    EXPECT_EQ(at, area);
    char big[11];
    at = big;
    EXPECT_STREQ(cap_string("ab", &at, big + sizeof big), "0123456789");
    EXPECT_EQ(at, big + 11);
}

TEST(CursorMotion, BothForms) {
    struct Case {
        const char* cm;
        int column, row;
        std::string expected;
    };
    const Case cases[] = {
        {"\x1bY",               5,  10, "\x1bY*%"},
        {"\x1b=",               0,  0,  "\x1b=  "},
        {"\x1b[%i%d;%dH",       0,  24, "\x1b[25;1H"},
        {"\x1b[%i%d;%dH",       79, 0,  "\x1b[1;80H"},
        {"x",                   1,  2,  "\x1b[3;2H"},
        {"",                    1,  2,  "\x1b[3;2H"},
        {"\x1b&a%r%dc%dY",      3,  4,  "\x1b[5;4H"},
    };
    for (const Case& c : cases) EXPECT_EQ(cursor_motion(c.cm, c.column, c.row), c.expected) << c.cm;
}

std::vector<int> sent;
void record(int c) { sent.push_back(c); }

TEST(PutCap, SendsEveryByteAndNoDelay) {
    sent.clear();
    put_cap("", 1, record);
    EXPECT_TRUE(sent.empty());
    put_cap("20\x1b[K", 1, record);
    EXPECT_EQ(sent, (std::vector<int>{'2', '0', 0x1B, '[', 'K'}));
}

}  // namespace
}  // namespace morak
