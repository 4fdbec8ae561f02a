// The ex parser: the end of a pattern, addresses, and the checks and splitting of command
// lines, on a small text loaded from a file.
#include "ex/parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace morak {
namespace {

TEST(FindPatternEnd, CutsThePatternAtItsClosingDelimiter) {
    struct Case {
        const char* text;
        const char* pattern;  // what remains after the opening delimiter
        const char* rest;     // what the result points at
    };
    const Case cases[] = {
        {"/abc/def", "abc", "def"},
        {"/abc", "abc", ""},             // no closing delimiter: the final NUL
        {"/a\\/b/c", "a\\/b", "c"},      // an escaped delimiter does not close
        {"/pat[/]x/y", "pat[/]x", "y"},  // nor does one inside brackets
        {"/a\\[/b", "a\\[", "b"},        // an escaped "[" opens no bracket
        {"/[abc", "[abc", ""},           // an unclosed bracket runs to the end
        {"/[]/x", "[]", "x"},
        {"?x?y", "x", "y"},
        {",a,b", "a", "b"},              // any character delimits
        {"/a\\", "a\\", ""},             // a final backslash escapes nothing
        {"//", "", ""},
        {"/", "", ""},
    };
    for (const Case& c : cases) {
        char text[64];
        std::snprintf(text, sizeof text, "%s", c.text);
        char* rest = find_pattern_end(text);
        EXPECT_STREQ(text + 1, c.pattern) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
        EXPECT_TRUE(rest >= text && rest <= text + std::strlen(c.text)) << c.text;
    }
}

}  // namespace
}  // namespace morak
