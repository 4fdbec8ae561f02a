// Lines, text positions and the character rules: line access by number through the block
// store, Mark packing, the character-class and case tables, and character counts in a line.
#pragma once

#include <cstdint>

namespace morak {

// A text position: line number × 2048 + byte offset within the line; 0 means no position.
using Mark = std::int32_t;

constexpr Mark MARK_LINE   = 2048;  // one line in Mark units
constexpr Mark OFFSET_MASK = 2047;  // the offset bits of a Mark
constexpr Mark END_OF_LINE = 2047;  // offset a movement returns for "the end of that line"
constexpr std::int32_t MAX_LINES = 0x7FFFFFFF / MARK_LINE;  // 1048575, the last line a Mark holds
// Most lines a text holds: the start of the line after its last one is still a Mark, as
// whole-line ranges and appending need. Loading, inserting and copying all keep to it.
constexpr std::int32_t MAX_TEXT_LINES = MAX_LINES - 1;

constexpr std::int32_t mark_line(Mark m)   { return m / MARK_LINE; }
constexpr int          mark_offset(Mark m) { return m & OFFSET_MASK; }
constexpr Mark         line_start(Mark m)  { return m & ~OFFSET_MASK; }
constexpr Mark         make_mark(std::int32_t line, int offset) { return line * MARK_LINE + offset; }

// Character-class bits.
constexpr unsigned char CHAR_UPPER   = 0x01;  // "A"-"Z" and the second byte of each flipcase pair
constexpr unsigned char CHAR_LOWER   = 0x02;  // "a"-"z" and the first byte of each flipcase pair
constexpr unsigned char CHAR_BLANK   = 0x04;  // space, tab, newline, carriage return, form feed
constexpr unsigned char CHAR_DIGIT   = 0x08;  // "0"-"9"
constexpr unsigned char CHAR_WORD    = 0x10;  // letters, digits and "_"
constexpr unsigned char CHAR_CONTROL = 0x20;  // 0x00-0x1F, 0x7F, 0xFF

extern Mark          cursor;                 // the current position in the text
extern char          line_buffer[2048];      // shared copy of one line, NUL-terminated, no "\n"
extern char*         current_text;           // text of line current_number (the line buffer)
extern int           current_length;         // bytes in current_text
extern std::int32_t  current_number;         // line held by current_text; 0 = none
extern unsigned char char_class[256];        // CHAR_* bits of every byte value
extern unsigned char to_lower[256];          // each upper-case letter to its lower-case partner
extern unsigned char to_upper[256];          // each lower-case letter to its upper-case partner

inline bool is_upper(int c)   { return char_class[c & 0xFF] & CHAR_UPPER; }
inline bool is_lower(int c)   { return char_class[c & 0xFF] & CHAR_LOWER; }
inline bool is_blank(int c)   { return char_class[c & 0xFF] & CHAR_BLANK; }
inline bool is_digit(int c)   { return char_class[c & 0xFF] & CHAR_DIGIT; }
inline bool is_word(int c)    { return char_class[c & 0xFF] & CHAR_WORD; }
inline bool is_control(int c) { return char_class[c & 0xFF] & CHAR_CONTROL; }

// Text of line n (1 <= n <= line_count), valid until the next fetch_line or fetch_current.
char* fetch_line(std::int32_t n);
// Make line n the current line (current_text, current_length, current_number).
void  fetch_current(std::int32_t n);
// Where line n starts inside the block cache when fetch_line has just been there (the last
// line fetched or the one after it, with no change or cache miss since); else null.
const char* cached_line_start(std::int32_t n);
// After a change: line n starts at `start` inside the cached block that holds it, so that
// fetch_line(n) and cached_line_start(n) need no search from the start of the block.
void  remember_line_start(std::int32_t n, const char* start);
// Rebuild the class and case tables; `pairs` is the flipcase value (lower, upper byte pairs).
void  build_char_classes(const char* pairs);
// The character counts below follow the character module (store/chars.h): the two-byte
// rule, or UTF-8 when the utf8 option is on.
// 0: byte i of text is a one-byte character (or out of range); 1: first byte of a longer
// character; 2: one of its later bytes.
int   byte_kind(const char* text, int i);
// Characters of m's line that start before m's offset.
int   char_index(Mark m);
// Bytes covered by `count` characters starting at m.
int   char_bytes(Mark m, int count);
// Bytes to move left from m to go back `count` characters, never past the line's start.
int   back_bytes(Mark m, int count);
// Characters of text that end at or before byte i.
int   chars_through(const char* text, int i);
// The run of word characters around position m, in a 132-byte buffer (cut at 131
// characters) valid until the next call; null when the byte at m is not a word character.
// What "\@" stands for in ex lines and patterns, and the word of the visual keys that take one.
const char* word_at_cursor(Mark m);
// The line and mark moves: visual key handlers that the ex addresses use as well.
// "k", Ctrl-P, "-" go count lines up; "j", Ctrl-J, Ctrl-M, Ctrl-N, "+" go count lines down;
// "_" goes count - 1 lines down. The offset stays; 0 outside the text.
Mark move_lines(Mark from, std::int32_t count, int key, int op);
// "'" and "`" with the argument key c: a lower-case letter gives that mark ("mark '%c is
// unset" when it is not set); "'" or "`" gives context_mark, or line 1 when it is unset.
Mark move_to_mark(Mark from, std::int32_t count, int c);

}  // namespace morak
