/*
 * Checks how a replacement text is expanded for a match: inserted match and groups, case modes,
 * the "~" that stands for the previous replacement, and the limit on the output size. The expand
 * helper compiles, matches and calls re_substitute once, then folds the result, an error or an
 * overflow into one string. The previous replacement is global and carries over from one call to
 * the next, so the "~" tests depend on the order of their lines, and the fixture empties it before
 * a test.
 */
#include "regex/replace.h"

#include <gtest/gtest.h>

#include <string>

#include "main/entry.h"
#include "options/options.h"
#include "screen/message.h"
#include "store/lines.h"
#include "test_support.h"

namespace morak {
namespace {

class ReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::pattern_defaults();
        have_previous_replacement = false;  // each test starts with no previous replacement
        // The text is emptied along with the flag, so that a test reading previous_replacement
        // directly does not see another test's value.
        previous_replacement.clear();
    }

    // Expansion of `replacement` for the first match of `pattern` in `line`, or the message.
    static std::string expand(const char* pattern, const char* line, const char* replacement,
                              int room = 256) {
        // A pattern that does not compile also ends as "no match". The room must not exceed the
        // 256 bytes of out.
        PatternPtr p = re_compile(pattern);
        if (!p || !re_match(p.get(), line, 1)) return "no match";
        // The filler shows whether a failing call wrote to the buffer: it is still readable in the
        // result if nothing was written.
        char out[256] = "untouched";
        message_text[0] = '\0';
        int n = re_substitute(p.get(), replacement, out, room);
        if (n == RE_SUBST_ERROR) return std::string(message_text) + " / " + out;
        if (n == RE_SUBST_OVERFLOW) return "overflow: " + std::string(out);
        // On success the return value is the length without the terminating NUL. EXPECT is used
        // because ASSERT only works in functions returning void.
        EXPECT_EQ(n, static_cast<int>(std::string(out).size()));
        return out;
    }
};

TEST_F(ReplaceTest, ExpansionTable) {
    struct Case {
        int         magic;
        const char* pattern;
        const char* line;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        // magic pattern               line       replacement        expected
        {1, "ab",                    "xaby",    "x&x",             "xabx"},
        {1, "ab",                    "ab",      "\\&",             "&"},
        {0, "ab",                    "ab",      "x&x",             "x&x"},
        {0, "ab",                    "ab",      "x\\&x",           "xabx"},
        {1, "ab",                    "ab",      "\\U&",            "AB"},
        {1, "ab",                    "ab",      "\\u&",            "Ab"},
        {1, "AB",                    "AB",      "\\l&",            "aB"},
        {1, "AB",                    "AB",      "\\L&\\E&",        "abAB"},
        {1, "ab",                    "ab",      "\\Uab",           "ab"},
        {1, "ab",                    "ab",      "\\U\\u&",         "Ab"},
        {1, "\\(a\\)\\(b\\)",        "ab",      "\\U\\1\\E\\2",    "Ab"},
        {1, "\\(a\\)\\(b\\)",        "ab",      "\\2\\1\\0",       "baab"},
        {1, "\\(a\\)b",              "ab",      "[\\2]",           "[]"},
        {1, "\\(x*\\)b",             "ab",      "\\u\\1&",         "B"},
        {1, "ab",                    "ab",      "1\r2",            "1\n2"},
        {1, "ab",                    "ab",      "\\q\\\\\\",       "q\\"},
        {1, "\xb0\xa1",              "\xb0\xa1", "\\U&",           "\xb0\xa1"},
    };
    for (const Case& c : cases) {
        // Magic affects the compile as well as the expansion, so it is set before expand does
        // both.
        opt_magic = static_cast<unsigned char>(c.magic);
        EXPECT_EQ(expand(c.pattern, c.line, c.replacement), c.expected)
            << "«" << c.replacement << "» magic " << c.magic;
    }
}

// In UTF-8 mode the case modes map whole characters with the C library's case mapping.
TEST_F(ReplaceTest, Utf8CaseModesChangeWholeCharacters) {
    opt_utf8 = 1;
    build_char_classes("");
    struct Case {
        const char* line;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"\xc3\xa9t\xc3\xa9",   "\\U&",      "\xc3\x89T\xc3\x89"},  // été ÉTÉ
        {"\xc3\xa9t\xc3\xa9",   "\\u&",      "\xc3\x89t\xc3\xa9"},
        {"\xd0\x94\xd0\x90",    "\\L&",      "\xd0\xb4\xd0\xb0"},  // ДА да
        {"e\xcc\x81x",          "\\u&",      "E\xcc\x81x"},          // the mark stays on its letter
        {"\xea\xb0\x80" "a",    "\\U&",      "\xea\xb0\x80" "A"},
    };
    for (const Case& c : cases) {
        // ".*" has to take the whole line for these results, which relies on the magic setting
        // from the fixture.
        EXPECT_EQ(expand(".*", c.line, c.replacement), c.expected) << c.line;
    }
}

TEST_F(ReplaceTest, TildeRepeatsThePreviousExpandedReplacement) {
    EXPECT_EQ(expand("b", "b", "x~"),
              "RE error: No prev text to substitute for ~ / untouched");
    // A failed expansion must not count as a previous replacement, or the next "~" would find one.
    EXPECT_FALSE(have_previous_replacement);
    EXPECT_EQ(expand("b", "b", "\\~"), "~");       // escaped: a literal "~"
    EXPECT_EQ(expand("b", "b", "<&>"), "<b>");
    // "~~" first becomes "<&><&>" and only then is "&" filled in. The stored text therefore keeps
    // its "&" and adapts to a later match.
    EXPECT_EQ(expand("b", "b", "~~"), "<b><b>");
    EXPECT_EQ(previous_replacement, "<&><&>");     // stored with its "~" already expanded
    opt_magic = 0;
    EXPECT_EQ(expand("b", "b", "~\\~"), "~<&><&>");   // without magic "&" is literal
    EXPECT_EQ(previous_replacement, "~<&><&>");
}

TEST_F(ReplaceTest, TildeMeansTheSameForEveryMatchOfOneCommand) {
    EXPECT_EQ(expand("b", "b", "P"), "P");
    PatternPtr p = re_compile("b");
    ASSERT_TRUE(re_match(p.get(), "bb", 1));
    char out[64];
    // The calls share one compiled pattern, as the matches of one command do. If "~" were expanded
    // anew for each match, the second round would give "aaP" with length 3.
    for (int match = 0; match < 3; ++match) {
        ASSERT_EQ(re_substitute(p.get(), "a~", out, sizeof out), 2);
        EXPECT_STREQ(out, "aP");
    }
    EXPECT_EQ(expand("b", "b", "a~"), "aaP");              // the next command builds on it
}

TEST_F(ReplaceTest, DoublingTildeStopsWithAMessage) {
    EXPECT_EQ(expand("b", "b", "xy"), "xy");
    std::string result;
    // The text doubles from 2 bytes, so from the 7th command on its 256 bytes no longer fit the
    // buffer. expand then reports an overflow, which does not end the loop. Twenty doublings would
    // reach 2097152 bytes, far past the limit checked below, so the loop count is ample.
    for (int command = 0; command < 20 && result.find("RE error") == std::string::npos; ++command)
        result = expand("b", "b", "~~");
    EXPECT_EQ(result, "RE error: Not enough memory for ~ expansion / untouched");
    EXPECT_LE(previous_replacement.size(), 32768u);
}

// The room includes the terminating NUL: 5 bytes hold "1234", while "12345" overflows and leaves
// the part that fitted, terminated. With room 0 not even a NUL is written.
TEST_F(ReplaceTest, StopsAtTheRoomGiven) {
    EXPECT_EQ(expand("b", "abc", "1234", 5), "1234");
    EXPECT_EQ(expand("b", "abc", "12345", 5), "overflow: 1234");
    EXPECT_EQ(expand("b", "abc", "12&45", 4), "overflow: 12b");
    EXPECT_EQ(expand("b", "abc", "x", 0), "overflow: untouched");
}

}  // namespace
}  // namespace morak
