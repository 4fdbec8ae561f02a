/*
 * Drives the pattern compiler and matcher through re_compile and re_match, and checks match
 * positions, compiled bytes, search hints and error messages. The table tests go through
 * expect_outcomes, which sets the global options for a row and has outcome turn one compile and
 * match into a string to compare. Options, message buffer and previous pattern are globals, so the
 * fixture resets state before a test, and a test sets its options before it compiles. Tests that
 * need more than positions compile a pattern themselves and look into the result.
 */
#include "regex/regex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "main/entry.h"
#include "options/options.h"
#include "screen/message.h"
#include "store/lines.h"
#include "test_support.h"

namespace morak {
namespace {

// The globals outlive a fixture object, so they are put back before a test runs; otherwise the
// pattern left by one test would decide what an empty pattern means in the next.
class RegexTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::pattern_defaults();
        have_previous_pattern = false;  // each test starts with no previous pattern
    }
};

// The outcome of compiling and matching, as one string: "RE error: ..." after a compile
// error, "none" without a match, else "s-e" for the whole match, " k:s-e" for each group
// that was set and " =p" for "\=", as offsets from the start of the line.
std::string outcome(const char* pattern, const char* line, int from, bool line_start) {
    // Cleared first so that a failed compile returns its own message; text left from an earlier
    // case could otherwise pass for it.
    message_text[0] = '\0';
    PatternPtr p = re_compile(pattern);
    if (!p) return message_text;
    // The matcher gets a pointer into the line, not a copy of its tail, so the byte before the
    // text still counts: from offset 1, "\<b" fails in "ab" but matches in " b".
    if (!re_match(p.get(), line + from, line_start)) return "none";
    // Positions count from the start of the line even when matching began later: "ab" in "abab"
    // from offset 1 gives "2-4", not "1-3".
    auto at = [&](const char* q) { return std::to_string(q - line); };
    std::string r = at(p->group_start[0]) + "-" + at(p->group_end[0]);
    // Group 0 is the whole match and is already written, so the loop starts at 1. A null start
    // marks a group that was not set, and its end is then not looked at.
    for (int k = 1; k < RE_GROUPS; ++k)
        if (p->group_start[k])
            r += std::string(" ") + std::to_string(k) + ":" + at(p->group_start[k]) + "-" + at(p->group_end[k]);
    if (p->leave_at) r += " =" + at(p->leave_at);
    return r;
}

// One row of a match table. For a pattern that does not compile, expected holds the full message
// and the line is not used.
struct MatchCase {
    const char* pattern;
    int         magic;
    int         ignorecase;
    const char* line;
    int         from;        // text starts at this offset of the line
    const char* expected;
};

// Each case under its own magic and ignorecase settings.
template <std::size_t N>
void expect_outcomes(const MatchCase (&cases)[N]) {
    for (const MatchCase& c : cases) {
        // Both options must be in place before outcome compiles the pattern, since magic decides
        // how "*", "." and "[" are read: "a.c" matches "abc" with magic 1 but not with 0. The last
        // row's values stay set after the loop.
        opt_magic = static_cast<unsigned char>(c.magic);
        opt_ignorecase = static_cast<unsigned char>(c.ignorecase);
        // The line start flag follows from the offset: "^a" on "ba" from 1 does reach an "a", but
        // is told that no line starts there, so the result is "none". EXPECT rather than ASSERT
        // lets the remaining rows run after a failure.
        EXPECT_EQ(outcome(c.pattern, c.line, c.from, c.from == 0), c.expected)
            << "pattern «" << c.pattern << "» magic " << c.magic << " on «" << c.line << "»";
    }
}

// Some limits are easy to break. The upper bound in "x\{3,300}" is accepted and five x match,
// while "x\{255}" is refused as a range. An empty class matches nothing, so "a[]b" fails on "a]b",
// whereas "[^]" matches "q".
TEST_F(RegexTest, CompileAndMatchTable) {
    // The leftmost start wins, and a closure then takes as much as it can. "x\{2,3}y" on "xxxxy"
    // may use at most three x, so offset 0 fails and the match is 1-5. "a*" on "bbb" accepts the
    // empty match at 0 and looks no further.
    const MatchCase cases[] = {
        // pattern                 magic icase line                 from  expected
        {"b",                        1, 0, "abc",                  0, "1-2"},
        {"a*",                       1, 0, "bbb",                  0, "0-0"},
        {"^",                        1, 0, "abc",                  0, "0-0"},
        {"$",                        1, 0, "abc",                  0, "3-3"},
        {"abc",                      1, 0, "ab",                   0, "none"},
        {"aab",                      1, 0, "xaaab",                0, "2-5"},
        {"ab",                       1, 0, "abab",                 1, "2-4"},
        {"a$b",                      1, 0, "xa$b",                 0, "1-4"},
        {"a^",                       1, 0, "a^",                   0, "0-2"},
        {"ab\\",                     1, 0, "xab",                  0, "1-3"},
        {"\\q\\$",                   1, 0, "q$",                   0, "0-2"},
        {"a.c",                      1, 0, "xabc",                 0, "1-4"},
        {"a\\.c",                    1, 0, "abc",                  0, "none"},
        {"a.c",                      0, 0, "abc",                  0, "none"},
        {"a.c",                      0, 0, "a.c",                  0, "0-3"},
        {"a\\.c",                    0, 0, "abc",                  0, "0-3"},
        {"a*",                       0, 0, "aa*",                  0, "1-3"},
        {"a\\*",                     0, 0, "aaa",                  0, "0-3"},
        {"[a]",                      0, 0, "a[a]",                 0, "1-4"},
        {"x\\{2,3}y",                1, 0, "xy",                   0, "none"},
        {"x\\{2,3}y",                1, 0, "xxy",                  0, "0-3"},
        {"x\\{2,3}y",                1, 0, "xxxy",                 0, "0-4"},
        {"x\\{2,3}y",                1, 0, "xxxxy",                0, "1-5"},
        {"x\\{2}",                   1, 0, "xxx",                  0, "0-2"},
        {"x\\{2\\}",                 1, 0, "axx",                  0, "1-3"},
        {"x\\{1,}",                  1, 0, "xxxx",                 0, "0-4"},
        {"x\\{,2}",                  1, 0, "xxxx",                 0, "0-2"},
        {"x\\{3,300}",               1, 0, "xxxxx",                0, "0-5"},
        {"a\\{5}",                   1, 0, "aaaa",                 0, "none"},
        {"^ab\\?",                   1, 0, "a",                    0, "0-1"},
        {"xa\\?b\\?",                1, 0, "yyx",                  0, "2-3"},
        {"a*ab",                     1, 0, "aaab",                 0, "0-4"},
        {".*b",                      1, 0, "abab",                 0, "0-4"},
        {"a.*b.*c",                  1, 0, "zaxbxcb",              0, "1-6"},
        {"x\\+",                     1, 0, "yxxx",                 0, "1-4"},
        {"\\<the\\>",                1, 0, "other the",            0, "6-9"},
        {"\\<the\\>",                1, 0, "other",                0, "none"},
        {"\\<a",                     1, 0, "a",                    0, "0-1"},
        {"a*\\<b",                   1, 0, "b",                    0, "0-1"},
        {"\\<b",                     1, 0, "ab",                   1, "none"},
        {"\\<b",                     1, 0, " b",                   1, "1-2"},
        {"ab\\>",                    1, 0, "abc ab",               0, "4-6"},
        {"^a",                       1, 0, "ba",                   1, "none"},
        {"[^a]",                     1, 0, "ab",                   0, "1-2"},
        {"[^a]",                     1, 0, "a",                    0, "none"},
        {"[^]",                      1, 0, "q",                    0, "0-1"},
        {"a[]b",                     1, 0, "a]b",                  0, "none"},
        {"[a-c]\\+",                 1, 0, "xbcaz",                0, "1-4"},
        {"[\x80-\xff]",              1, 0, "a\xb0\xa1",            0, "1-2"},
        {"\xa1",                     1, 0, "\xb0\xa1",             0, "1-2"},
        {"Hello",                    1, 1, "say hELLO",            0, "4-9"},
        {"Hello",                    1, 0, "say hELLO",            0, "none"},
        {"h\\+",                     1, 1, "xHHh",                 0, "1-4"},
        {"\\(a\\)\\(b\\)",           1, 0, "xab",                  0, "1-3 1:1-2 2:2-3"},
        {"\\(a\\(b\\)\\)c",          1, 0, "abc",                  0, "0-3 1:0-2 2:1-2"},
        {"\\(a*\\)b",                1, 0, "aab",                  0, "0-3 1:0-2"},
        {"ab\\=c",                   1, 0, "abc",                  0, "0-3 =2"},
        // plain backtracking would take exponential time here
        {"a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", 1, 0,
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0, "none"},
        // compile errors
        {"x\\{0}",                   1, 0, "", 0, "RE error: Invalid range for \\{ \\}"},
        {"x\\{3,1}",                 1, 0, "", 0, "RE error: Invalid range for \\{ \\}"},
        {"x\\{255}",                 1, 0, "", 0, "RE error: Invalid range for \\{ \\}"},
        {"x\\{2",                    1, 0, "", 0, "RE error: Bad characters after \\{"},
        {"x\\{a}",                   1, 0, "", 0, "RE error: Bad characters after \\{"},
        {"*a",                       1, 0, "", 0, "RE error: Closure operator follows nothing"},
        {"\\(*a\\)",                 1, 0, "", 0, "RE error: Closure operator follows nothing"},
        {"\\*a",                     0, 0, "", 0, "RE error: Closure operator follows nothing"},
        {"a**",                      1, 0, "", 0, "RE error: * or \\+ or \\? doubled up"},
        {"a*\\+",                    1, 0, "", 0, "RE error: * or \\+ or \\? doubled up"},
        {"^*",                       1, 0, "",
         0, "RE error: Closure operators can only follow a normal character or . or []"},
        {"a\\<\\?",                  1, 0, "",
         0, "RE error: Closure operators can only follow a normal character or . or []"},
        {"\\(a",                     1, 0, "", 0, "RE error: Not enough \\)s"},
        {"a\\)",                     1, 0, "", 0, "RE error: Mismatched \\)"},
        {"\\(\\(\\(\\(\\(\\(\\(\\(\\(\\(", 1, 0, "", 0, "RE error: Too many \\(s"},
        {"[a][a][a][a][a][a][a][a][a][a][a]", 1, 0, "", 0, "RE error: Too many []s"},
        {"[z-a]",                    1, 0, "", 0, "RE error: Backwards span in []"},
        {"[a-\xff]",                 1, 0, "", 0, "RE error: Backwards span in []"},
        {"[abc",                     1, 0, "", 0, "RE error: ] missing"},
        {"[a-",                      1, 0, "", 0, "RE error: ] missing"},
    };
    expect_outcomes(cases);
}

// Turns a program into text so that a failed comparison shows both encodings in readable form. The
// bytes 0x00 and 0x15 give "00 15"; an empty vector gives an empty string.
std::string hex(const std::vector<unsigned char>& bytes) {
    std::string r;
    char buf[4];
    for (unsigned char b : bytes) {
        // Two digits and the terminating NUL take three bytes, so buf has room. The element type
        // is unsigned, so 0xff prints as "ff" and is not sign-extended to more digits.
        std::snprintf(buf, sizeof buf, "%02x", b);
        if (!r.empty()) r += ' ';
        r += buf;
    }
    return r;
}

// Pins the exact program bytes, so a change to the encoding has to be made here too. Of the hints,
// first_char is 0 where no starting byte is recorded: ".x" can start with other characters, and
// "a\{3,}" also gets 0 although it needs an "a".
TEST_F(RegexTest, ProgramEncodingAndHints) {
    struct Case {
        const char* pattern;
        const char* program;
        int first_char, min_length, anchored;
    };
    // min_length adds up the fewest characters of the items. In the first row "a*" adds 0, the
    // class repeated 2 to 5 times adds 2 and "." adds 1, which makes 3. Items without width add
    // nothing and do not hide the first character: "\<\=x\>" has length 1 and starts with 'x'.
    const Case cases[] = {
        {"^\\(a*\\)[b]\\{2,5}.$",
         "00 15 00 16 00 07 61 00 20 00 0a 02 05 00 0b 00 04 00 01 00 1f",  0, 3, 1},
        {"ab\\+",      "00 15 61 00 08 62 00 1f",                          'a', 2, 0},
        {"a\\+",       "00 15 00 08 61 00 1f",                             'a', 1, 0},
        {"a\\{3,}",    "00 15 00 0a 03 ff 61 00 1f",                         0, 3, 0},
        {"\\<\\=x\\>", "00 15 00 02 00 05 78 00 03 00 1f",                 'x', 1, 0},
        {".x",         "00 15 00 04 78 00 1f",                               0, 2, 0},
    };
    for (const Case& c : cases) {
        PatternPtr p = re_compile(c.pattern);
        // ASSERT ends the test here, because the next line dereferences p and a null pointer would
        // crash the whole run.
        ASSERT_TRUE(p) << c.pattern;
        EXPECT_EQ(hex(p->program), c.program) << c.pattern;
        EXPECT_EQ(p->first_char, c.first_char) << c.pattern;
        EXPECT_EQ(p->min_length, c.min_length) << c.pattern;
        EXPECT_EQ(p->anchored, c.anchored) << c.pattern;
    }
    // A class is a bitmap with one bit for a byte value: value c is bit c % 8 of byte c / 8. The
    // classes are numbered in the order they stand in the pattern.
    PatternPtr p = re_compile("[^a-c][x]");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->class_count, 2);
    EXPECT_EQ(p->classes[0][0], 0xFF);           // NUL and low bytes are in the negated class
    // 'a' is 97, which is byte 12, bit 1. Bits 1 to 3 together are 0x0E, and negating the class
    // leaves 0xF1.
    EXPECT_EQ(p->classes[0]['a' / 8], 0xF1);     // "a"-"c" (bits 1-3 of byte 12) are not
    // 'x' is 120, which is byte 15, bit 0, so the byte must be exactly 1; a neighbour such as 'y'
    // set by mistake would show here.
    EXPECT_EQ(p->classes[1]['x' / 8], 1 << ('x' % 8));
}

// In UTF-8 mode ".", a class and a closure's item are whole characters, classes hold
// multi-byte members and ranges, and a match begins only where a character does.
TEST_F(RegexTest, Utf8ModeMatchesWholeCharacters) {
    // The mode is switched before the character classes are built, so that they are built with
    // UTF-8 on.
    opt_utf8 = 1;
    build_char_classes("");
    // A combining mark belongs to the letter before it: ".." on "e", a two-byte mark and "x"
    // covers 0-4. The byte 0xb0 inside the three-byte character at offset 0 is no place to start,
    // so "\xb0" matches only the stray byte at 3. Invalid bytes still count as one character, so
    // "." on "\xb0\xa1" gives 0-1.
    const MatchCase cases[] = {
        // pattern                 magic icase line                               from expected
        {".",                        1, 0, "\xea\xb0\x80\xeb\x82\x98",       0, "0-3"},
        {".$",                       1, 0, "a\xea\xb0\x80",                   0, "1-4"},
        {"..",                       1, 0, "e\xcc\x81x",                       0, "0-4"},
        {"x.y",                      1, 0, "x\xf0\x9f\x98\x80y",             0, "0-6"},
        {".",                        1, 0, "\xb0\xa1",                         0, "0-1"},
        {"[\xea\xb0\x80-\xed\x9e\xa3]", 1, 0, "a\xeb\x82\x98",          0, "1-4"},
        {"[^a]",                     1, 0, "\xea\xb0\x80",                   0, "0-3"},
        {"[^\xea\xb0\x80]",       1, 0, "\xea\xb0\x80" "a",               0, "3-4"},
        {"[a-\xc3\xa9]",           1, 0, "\xc3\xb8" "b",                     0, "2-3"},
        {"[\xb0]",                  1, 0, "\xea\xb0\x80\xb0",               0, "3-4"},
        {"\xb0",                    1, 0, "\xea\xb0\x80\xb0",               0, "3-4"},
        {"\xea\xb0\x80*\xeb\x82\x98", 1, 0, "\xea\xb0\x80\xea\xb0\x80\xeb\x82\x98", 0, "0-9"},
        {"\xea\xb0\x80\\+",     1, 0, "a\xea\xb0\x80\xea\xb0\x80",   0, "1-7"},
        {"x.\\{2}y",               1, 0, "x\xea\xb0\x80\xeb\x82\x98y",  0, "0-8"},
        {"\xc3\x89",               1, 1, "caf\xc3\xa9",                      0, "3-5"},
        {"\xc3\x89",               1, 0, "caf\xc3\xa9",                      0, "none"},
        {"\\<\xeb\x82\x98",     1, 0, "\xea\xb0\x80\xeb\x82\x98 \xeb\x82\x98", 0, "7-10"},
        {"\xeb\x8b\xa4\\>",     1, 0, "\xeb\x8b\xa4\xeb\x8b\xa4",    0, "3-6"},
        {"[\xed\x9e\xa3-\xea\xb0\x80]", 1, 0, "", 0, "RE error: Backwards span in []"},
        {"[\xea\xb0\x80",         1, 0, "", 0, "RE error: ] missing"},
    };
    expect_outcomes(cases);
    // Keeps the checks below independent of which row comes last in the table. Magic is left at 1
    // by the rows, and the star in the next pattern needs it.
    opt_ignorecase = 0;

    // A closure repeats a whole character; its first byte is no start hint.
    PatternPtr p = re_compile("\xea\xb0\x80*");
    ASSERT_TRUE(p);
    EXPECT_EQ(hex(p->program), "00 15 00 07 00 06 03 ea b0 80 00 1f");
    // The star allows zero repetitions, so a match may start at a place where the character does
    // not occur.
    EXPECT_EQ(p->first_char, 0);

    // A word boundary in the tail of a line looks back over the whole character before it.
    const char line[] = "\xea\xb0\x80" "b";
    p = re_compile("\\<b");
    ASSERT_TRUE(p);
    // The fourth argument gives the start of the line, which lets the matcher step back from the
    // "b" at offset 3. The three-byte character before it is a word character, so no word begins
    // there.
    EXPECT_EQ(re_match(p.get(), line + 3, 0, line), 0);
    // Told that the text starts a line, the matcher has nothing to look back at, and the same "b"
    // begins a word.
    EXPECT_EQ(re_match(p.get(), line + 3, 1), 1);

    // The two-byte mode keeps matching byte by byte.
    opt_utf8 = 0;
    EXPECT_EQ(outcome(".", "\xea\xb0\x80", 0, true), "0-1");
}

// The steps depend on each other: each compile changes, or relies on, the pattern remembered by
// the one before. The fixture's reset is what makes the first call fail.
TEST_F(RegexTest, EmptyPatternRepeatsThePreviousOne) {
    EXPECT_FALSE(re_compile(""));
    EXPECT_STREQ(message_text, "RE error: No previous RE");
    // The compiled pattern is dropped at once. Only the remembered pattern matters, and it does
    // not depend on this object staying alive.
    ASSERT_TRUE(re_compile("b\\(c\\)"));
    EXPECT_FALSE(re_compile("[oops"));           // a failed pattern still becomes the previous
    // outcome clears the message first, so this text comes from compiling the remembered "[oops"
    // again and is not left over from the line above.
    EXPECT_EQ(outcome("", "abc", 0, true), "RE error: ] missing");
    ASSERT_TRUE(re_compile("b\\(c\\)"));
    // Groups come back with the repeated pattern too: "bc" is found at 1-3 and its group at 2-3.
    EXPECT_EQ(outcome("", "abc", 0, true), "1-3 1:2-3");
}

TEST_F(RegexTest, CursorWordNeedsAWord) {
    // With no text under the cursor there is no word to insert.
    EXPECT_EQ(outcome("x\\@", "x", 0, true), "RE error: cursor not on word");
}

}  // namespace
}  // namespace morak
