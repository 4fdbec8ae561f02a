// The character module: where a character of the text starts and ends, how many columns it
// takes and what the terminal is sent for it. Two modes, chosen by the utf8 option: the
// two-byte rule (a byte with its high bit set and the byte after it are one character) and
// UTF-8 (one well-formed sequence, with the combining marks after it, is one character; any
// other byte is a character of its own). In the two-byte mode on a UTF-8 terminal, characters
// are converted between CP949 and UTF-8 for display and input. Nothing else in the editor
// tests the high bit to step over a character.
//
// Arguments: `text` holds `length` bytes (a line or a piece of one; no NUL is needed) and `i`
// is a byte offset into it; for NUL-terminated text NUL_ENDED may stand for the length, since
// no character goes on past a NUL. A character is never longer than CHAR_MAX_BYTES.
#pragma once

#include <cstdint>
#include <string>

namespace morak {

constexpr int CHAR_MAX_BYTES = 128;      // a base character and up to 31 combining marks
constexpr int NUL_ENDED      = 1 << 24;  // the length of NUL-terminated text: the NUL ends it

// ---- Boundaries --------------------------------------------------------------------------
int  char_len_at(const char* text, int length, int i);  // bytes of the character that starts at i; 0 when i >= length
int  char_start(const char* text, int length, int i);   // start of the character holding byte i; length when i >= length
int  next_char(const char* text, int length, int i);    // start of the character after the one holding i, at most length
int  prev_char(const char* text, int length, int i);    // start of the character before the one holding i, at least 0
int  char_count(const char* text, int length);          // number of characters in text
int  lead_length(int byte);                             // bytes of a character that begins with byte, judged from it alone
bool is_lead_byte(int byte);                            // byte begins a character of more than one byte
bool text_is_utf8(const char* text, int length);        // every byte belongs to a well-formed UTF-8 sequence

// Splits a stream of bytes into characters one byte at a time, for text that arrives in
// pieces (filter output, text being inserted): starts(b) is true when b begins a character.
struct CharSplitter {
    int  left = 0;   // bytes still to come of the character begun last
    bool starts(int byte);
};

// ---- Classes and case --------------------------------------------------------------------
bool word_char_at(const char* text, int length, int i);  // the character at i is a letter, digit or "_"
bool word_char_before(const char* text, int i);          // the character that ends at i is one (text starts a line)
enum CaseChange { CASE_UPPER, CASE_LOWER, CASE_FLIP };
// Writes the character at i with its case changed into out (room: its bytes + 4); returns
// the bytes written. Two-byte mode: the case tables (ASCII and flipcase pairs) on a one-byte
// character, a two-byte one unchanged; UTF-8 mode: the C library's case mapping.
int  change_case_at(const char* text, int length, int i, CaseChange how, char* out);
// The code point of the UTF-8 sequence at i, or -1 when the byte begins none (UTF-8 mode's
// decoding, whatever the mode; the regular expressions use it).
long code_point_at(const char* text, int length, int i, int* bytes);

// ---- Display -----------------------------------------------------------------------------
enum : int {
    SHOW_TAB_AS_CONTROL = 0x01,  // a TAB is "^I" (the list option), not spaces to the stop
    SHOW_OCTAL          = 0x02,  // the list command: bytes that show as no character are "\ooo"
    SHOW_RAW_CONTROLS   = 0x04,  // messages: control bytes go out as they are, one column
};
// Columns the character at i takes when shown from display column `column` (for a TAB).
int  char_width_at(const char* text, int length, int i, int column = 0, int how = 0);
// Sends the character at i to the terminal, as char_width_at measures it; returns its columns.
// Controls are "^X" and a TAB spaces to the next stop; invalid bytes and C1 controls show as
// U+FFFD on a UTF-8 terminal ('?' elsewhere). A two-byte character on a UTF-8 terminal is sent
// converted to UTF-8, in two columns (U+FFFD for a byte of a pair that does not convert);
// elsewhere as its bytes.
int  put_char_at(const char* text, int length, int i, int column = 0, int how = 0);
// The character at i is one glyph of two columns: a terminal wraps it whole at the margin.
bool wide_glyph_at(const char* text, int length, int i);
int  put_text(const char* text);    // a NUL-terminated message, name or value (SHOW_RAW_CONTROLS); its columns
int  text_width(const char* text);  // the columns put_text takes
std::string shown_text(const char* text);  // the bytes put_text sends (for output that is not the screen)

// ---- Input -------------------------------------------------------------------------------
int  typed_char_length(int byte);   // bytes to read at once for typed_to_text when a key begins with byte
// A character typed on the terminal, made text: in the two-byte mode on a UTF-8 terminal a
// UTF-8 character becomes its CP949 bytes (-1 when it has none); else keys stay as they are.
// Returns the bytes keys holds now.
int  typed_to_text(char* keys, int count);

}  // namespace morak
