// Terminal description selection, the capability queries and cursor motion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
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

// A terminfo database of the test's own, compiled with tic: the entries of source.
class TerminfoDatabase {
public:
    explicit TerminfoDatabase(const std::string& source) {
        char pattern[] = "/tmp/termcap_test.XXXXXX";
        if (::mkdtemp(pattern)) dir_ = pattern;
        std::ofstream(dir_ + "/src") << source;
        std::string command = "tic -o '" + dir_ + "' '" + dir_ + "/src' 2>&1";
        ok_ = !dir_.empty() && std::system(command.c_str()) == 0;
        ::setenv("TERMINFO", dir_.c_str(), 1);
    }
    ~TerminfoDatabase() {
        ::unsetenv("TERMINFO");
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    bool ok() const { return ok_; }

private:
    std::string dir_;
    bool ok_ = false;
};

// A name that is neither in TERMCAP nor built in comes from terminfo, with the capabilities
// the editor reads: padding dropped, keys in the form the keyboard layer delivers them, the
// function keys by the key they deliver, italics from the italics capability.
TEST(FindTermEntry, TerminfoAfterTheBuiltins) {
    ::unsetenv("TERMCAP");
    TerminfoDatabase db(
        "morak-t|terminal of the tests,\n"
        "\tam, xenl, cols#100, it#8, ht=^I,\n"
        "\tcuu1=\\E[A, cup=\\E[%i%p1%d;%p2%dH, el=\\E[K$<5>, flash=\\E[?5h$<100/>\\E[?5l,\n"
        "\tsmso=\\E[7m, rmso=\\E[27m, smul=a:b, rmul=\\E[24m, sitm=\\E[3m, ritm=\\E[23m,\n"
        "\tsmacs=\\E(0, rmacs=\\E(B,\n"
        "\tkcuu1=\\EOA, kcub1=\\EOD, khome=\\EOH, kend=\\EOF, kdch1=\\E[3~, kf2=\\Eq,\n"
        "\tkf1=\\EOP, kf10=\\E[21~, kf13=\\E[1;2P, kf25=\\E[1;5P, kf49=\\E[1;3P,\n"
        "ansi|not the built-in one,\n"
        "\tcols#132,\n");
    ASSERT_TRUE(db.ok());

    ASSERT_EQ(find_term_entry("morak-t"), 1);
    EXPECT_GT(cap_number("co"), 0);   // the library may give the window's width instead
    EXPECT_EQ(cap_flag("am"), 1);
    EXPECT_EQ(cap_flag("xn"), 1);
    EXPECT_EQ(cap_flag("pt"), 1);
    struct { const char* code; const char* value; } strings[] = {
        {"up", "\x1b[A"},
        {"cm", "\x1b[%i%p1%d;%p2%dH"},
        {"ce", "\x1b[K"},
        {"vb", "\x1b[?5h\x1b[?5l"},
        {"so", "\x1b[7m"},
        {"us", "<absent>"},        // a ':' cannot be written in the description
        {"ue", "\x1b[24m"},
        {"as", "\x1b[3m"},         // italics, not the line-drawing set
        {"ae", "\x1b[23m"},
        {"ku", "#H"},
        {"kl", "#K"},
        {"kh", "#G"},
        {"kH", "#O"},
        {"kD", "#S"},
        {"kd", "<absent>"},
        {"k1", "#;"},
        {"k2", "\x1bq"},           // not a key the keyboard layer knows: its own bytes
        {"k0", "#D"},
        {"s1", "#T"},
        {"c1", "#^"},
        {"a1", "#h"},
    };
    for (const auto& c : strings) EXPECT_EQ(string_cap(c.code), c.value) << c.code;

    ASSERT_EQ(find_term_entry("ansi"), 1);   // the built-in name wins
    EXPECT_EQ(cap_flag("bs"), 1);
    EXPECT_EQ(find_term_entry("morak-none"), 0);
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
