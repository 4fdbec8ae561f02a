// Regular expressions: the compiler that turns a pattern text into a byte program, and the
// backtracking matcher that runs such a program over one line and records its groups.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace morak {

// Instruction bytes. A program byte other than RE_ESCAPE is a literal to match; RE_ESCAPE is
// followed by one of the opcodes below.
constexpr unsigned char RE_ESCAPE      = 0x00;
constexpr unsigned char RE_LINE_END    = 0x01;  // "$"
constexpr unsigned char RE_WORD_START  = 0x02;  // "\<"
constexpr unsigned char RE_WORD_END    = 0x03;  // "\>"
constexpr unsigned char RE_ANY         = 0x04;  // "."
constexpr unsigned char RE_LEAVE       = 0x05;  // "\=": where the cursor is to land
constexpr unsigned char RE_CHAR        = 0x06;  // UTF-8 mode: one character, then its length and bytes
constexpr unsigned char RE_STAR        = 0x07;  // closure: zero or more of the next item
constexpr unsigned char RE_PLUS        = 0x08;  // closure: one or more
constexpr unsigned char RE_QUESTION    = 0x09;  // closure: zero or one
constexpr unsigned char RE_COUNTED     = 0x0A;  // closure "\{m,n}": followed by bytes m and n
constexpr unsigned char RE_CLASS       = 0x0B;  // bracket class 0-9: 0x0B-0x14
constexpr unsigned char RE_OPEN        = 0x15;  // open group 0-9: 0x15-0x1E
constexpr unsigned char RE_CLOSE       = 0x1F;  // close group 0-9: 0x1F-0x28; close 0 ends
constexpr unsigned char RE_NO_LIMIT    = 255;   // counted closure without an upper limit
constexpr int           RE_MAX_CLASSES = 10;    // bracket classes per pattern
constexpr int           RE_GROUPS      = 10;    // group 0 (the whole match) and groups 1-9

// A compiled pattern. Group pointers point into the text of the last match and are valid
// only while that text is.
struct CompiledPattern {
    std::array<const char*, RE_GROUPS> group_start{};  // where each group began; null = none
    std::array<const char*, RE_GROUPS> group_end{};    // where each group ended
    const char*    leave_at    = nullptr;  // where "\=" was passed in the last match; null if not
    std::uint16_t  min_length  = 0;        // lower bound of the length of any match
    unsigned char  first_char  = 0;        // byte every match starts with; 0 for none
    unsigned char  anchored    = 0;        // 1 when the pattern began with "^"
    unsigned char  class_count = 0;        // number of bracket classes
    std::uint32_t  plain_length = 0;       // a program of literal bytes only: their count, else 0
    std::array<std::array<unsigned char, 32>, RE_MAX_CLASSES> classes{};  // bit b&7 of byte b/8
    // UTF-8 mode: the bitmap holds the ASCII members and bytes that are no character; the
    // members of more than one byte are code-point ranges, and a negated class matches a
    // character of more than one byte that is in none of them.
    std::array<std::vector<std::pair<std::uint32_t, std::uint32_t>>, RE_MAX_CLASSES> wide_members{};
    std::array<bool, RE_MAX_CLASSES> wide_negated{};
    std::vector<unsigned char> program;    // the instructions, ending with close group 0
};

using PatternPtr = std::unique_ptr<CompiledPattern>;  // the owner frees it by reset()

extern std::string previous_pattern;  // source of the last non-empty pattern compiled
extern bool        have_previous_pattern;  // previous_pattern holds a pattern
extern std::uint32_t re_compile_count;     // bumped by every re_compile: one per command

// Compiles a pattern; an empty one repeats the previous non-empty pattern. On an error shows
// "RE error: %s" and returns null.
PatternPtr re_compile(const char* pattern);

// 1 if the pattern matches somewhere in the NUL-terminated text, else 0; fills group 0 with
// the leftmost match and the other groups and leave_at as passed. at_line_start says whether
// text begins its line; when it is 0, text is the tail of a line and text[-1] is readable,
// and `line`, when given, is where that line begins (a word boundary looks back over a
// whole character). In UTF-8 mode "." and a class match one whole character.
int re_match(CompiledPattern* pattern, const char* text, int at_line_start,
             const char* line = nullptr);

// text points at the opening delimiter of a pattern. Cuts the pattern at its closing
// delimiter (overwritten with NUL) and returns what follows; without one, the final NUL.
char* find_pattern_end(char* text);

}  // namespace morak
